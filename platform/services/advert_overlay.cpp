/*
 * Builds, updates and removes a full-screen advert by polling the ad service. Each input() call
 * reads one AdvertView: with nothing showing it destroys the tree, otherwise it builds the tree if
 * there is none, refreshes it and then handles the keys. The close button and keys only ask the
 * service to close, so the tree stays until a later poll reports that no advert is showing.
 */
#include "platform/services/advert_overlay.h"

#include <cmath>
#include <string>

#include "platform/input/input.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace gs {
namespace {

const Vec4 kBackdrop{0.16f, 0.2f, 0.12f, 1}, kPanel{0.3f, 0.37f, 0.2f, 1}, kSand{0.93f, 0.88f, 0.7f, 1};
const Vec4 kKhaki{0.8f, 0.74f, 0.52f, 1}, kAmber{1, 0.72f, 0.1f, 1}, kGreen{0.3f, 0.65f, 0.25f, 1};
const Vec4 kDark{0.08f, 0.1f, 0.07f, 0.9f};

SceneObject* node(Engine& e, const std::string& name, SceneObject* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
  auto* o = e.createObject(name, parent);
  rectOf(*o).place(anchor, pos, size);
  return o;
}

// Images ignore presses unless asked. The backdrop, the PlayNow box and the close box pass true;
// the rest stay out of the way, so the icon drawn on the close box does not take the press meant
// for its button.
Image* picture(SceneObject* o, const Vec4& colour, const char* sprite, bool takesPresses = false) {
  auto* img = o->addComponent<Image>();
  img->color = colour;
  img->sprite = sprite;
  img->raycastTarget = takesPresses;
  return img;
}

Text* label(SceneObject* o, const std::string& text, float size, const Vec4& colour, bool bold = false) {
  auto* t = o->addComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->color = colour;
  t->font = bold ? "bold" : "regular";
  return t;
}

}  // namespace

AdvertOverlay::AdvertOverlay(Engine& engine, AdNetwork& ads) : engine_(engine), ads_(ads) {
  engine_.addSubsystem(this);
}

AdvertOverlay::~AdvertOverlay() {
  engine_.removeSubsystem(this);
  // root_ is empty when no advert is up and after engineDestroyed(), so this destroys only a tree
  // that is still standing.
  if (root_) engine_.destroy(root_.get());
}

void AdvertOverlay::input() {
  AdvertView view = ads_.advert();
  if (!view.showing) {
    if (root_) engine_.destroy(root_.get());
    // An empty root_ is what makes the next advert build a new tree and measure its own countdown.
    root_ = {};
    return;
  }
  if (!root_) {
    // Read once per advert as the full length of the progress bar. The minimum of 1 keeps the
    // division in refresh() away from zero.
    total_ = std::max(view.secondsLeft, 1.0);
    build();
  }
  refresh(view);
  // The advert owns every key: while it counts down they do nothing; once it can close, Return
  // (gamepad A) on its focused close button or the back key (B) closes it.
  Input& in = Input::get();
  // The close keys are read before takeKeys() claims the keys for the advert.
  bool closeKey = in.keyDown("Return") || in.keyDown("Keypad Enter") || in.backKeyDown();
  in.takeKeys();
  if (view.canClose && closeKey) ads_.closeAdvert();
}

// The house advert: the game's own name and pitch on a full-screen panel that swallows presses.
void AdvertOverlay::build() {
  Engine& e = engine_;
  // Must stay paired with endBatch() below, so an early return added in between would have to end
  // the batch too.
  e.beginBatch();
  auto* root = e.createObject(rootName);
  root->addComponent<Canvas>()->sortOrder = sortOrder;
  auto* back = e.createObject("Backdrop", root);
  rectOf(*back).stretch();
  picture(back, kBackdrop, "white", true);
  auto* tag = node(e, "Tag", root, {0, 1}, {110, -36}, {180, 40});
  picture(tag, kDark, "rounded");
  label(node(e, "Label", tag, {0.5f, 0.5f}, {0, 0}, {170, 36}), "Advertisement", 18, kKhaki);
  auto* panel = node(e, "Panel", root, {0.5f, 0.5f}, {0, 10}, {820, 470});
  picture(panel, kPanel, "rounded");
  picture(node(e, "Badge", panel, {0.5f, 1}, {0, -95}, {120, 120}), kAmber, "star");
  label(node(e, "Title", panel, {0.5f, 1}, {0, -200}, {780, 80}), "GARRISON SHUTTLE", 60, kSand, true);
  label(node(e, "Pitch", panel, {0.5f, 1}, {0, -265}, {760, 40}),
        "15 missions. Four buses. One garrison town.", 28, kSand);
  label(node(e, "More", panel, {0.5f, 1}, {0, -310}, {760, 36}),
        "Park in the bay, board the troops, beat the fuel.", 22, kKhaki);
  auto* cta = node(e, "PlayNow", panel, {0.5f, 0}, {0, 70}, {320, 80});
  picture(cta, kGreen, "rounded", true);
  auto* ctaButton = cta->addComponent<Button>();
  ctaButton->focusable = false;  // the keys are for closing; the pitch is for the mouse and touch
  ctaButton->clicked.add(this, [this] { ads_.clickAdvert(); });
  label(node(e, "Label", cta, {0.5f, 0.5f}, {0, 0}, {300, 70}), "PLAY NOW", 34, kSand, true);
  auto* count = node(e, "Countdown", root, {1, 1}, {-150, -50}, {260, 56});
  picture(count, kDark, "rounded");
  // Starts empty because input() calls refresh() straight after build(), which fills in the text
  // before the call ends.
  countdown_ = label(node(e, "Label", count, {0.5f, 0.5f}, {0, 0}, {250, 50}), "", 24, kSand, true);
  auto* track = node(e, "Progress", root, {0.5f, 0}, {0, 40}, {900, 14});
  picture(track, kDark, "rounded");
  auto* fill = e.createObject("Fill", track);
  rectOf(*fill).stretch();
  progress_ = picture(fill, kAmber, "rounded");
  progress_->fillMethod = "horizontal";
  auto* close = node(e, "Close", root, {1, 1}, {-50, -50}, {72, 72});
  picture(close, kDark, "circle", true);
  auto* closeButton = close->addComponent<Button>();
  closeButton->defaultFocus = true;
  closeButton->clicked.add(this, [this] { ads_.closeAdvert(); });
  picture(node(e, "Icon", close, {0.5f, 0.5f}, {0, 0}, {40, 40}), kSand, "close");
  // Hidden from the start; refresh() shows it once the service reports canClose.
  close->setActive(false);
  close_ = close;
  e.dontDestroyOnLoad(root);
  e.endBatch();
  root_ = root;
}

void AdvertOverlay::refresh(const AdvertView& view) {
  // close_, countdown_ and progress_ are references into the tree, so each is tested before use in
  // case its object is gone.
  if (close_) close_->setActive(view.canClose);
  // The seconds are rounded up, so 4.2 left reads "5 s" and 0.2 left still reads "1 s" rather than
  // 0 while the reward is pending.
  if (countdown_)
    countdown_->text =
        view.canClose ? "Reward earned"
                      : "Reward in " + std::to_string(static_cast<int>(std::ceil(view.secondsLeft))) + " s";
  // The bar grows as time runs out: with total_ 15 and 6 seconds left it is 1 - 6/15 = 0.6 full.
  if (progress_) progress_->setFillAmount(static_cast<float>(1.0 - view.secondsLeft / total_));
  // The countdown box makes room for the close button beside it.
  if (countdown_ && countdown_->object().parent())
    rectOf(*countdown_->object().parent()).anchoredPosition.x = view.canClose ? -230.0f : -150.0f;
}

}  // namespace gs
