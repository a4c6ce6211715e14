// The draw list is made again only when something drawn changes: every kind of change must show
// in the next list (a stale HUD is a fault), and an unchanged UI must give the very same list.
#include <cstring>
#include <functional>

#include "tests/platform/ui/ui_fixture.h"

namespace gs::uitest {
namespace {

struct UiDrawCache : UiFixture {
  SceneObject *panel = nullptr, *label = nullptr, *play = nullptr, *quit = nullptr;
  void SetUp() override {
    panel = box("Panel", nullptr, {0.5f, 0.5f}, {0, 200}, {400, 100});
    label = engine.createObject("Label", panel);
    rectOf(*label).place({0.5f, 0.5f}, {0, 0}, {380, 80});
    label->addComponent<Text>()->text = "SPEED 12";
    play = button("Play", {-150, -100});
    quit = button("Quit", {150, -100});
    frame();
  }
  // The list as drawn, and as a list made from scratch would be.
  std::vector<UiVertex> drawn(uint64_t& version) {
    const UiDrawList& l = ui.buildDrawList();
    version = l.version;
    return l.vertices;
  }
  std::vector<UiVertex> fresh() {
    ui.forgetDrawList();
    return ui.buildDrawList().vertices;
  }
};

bool same(const std::vector<UiVertex>& a, const std::vector<UiVertex>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(UiVertex)) == 0;
}

TEST_F(UiDrawCache, AnUnchangedUiKeepsItsListAndEveryChangeMakesANewOne) {
  uint64_t before = 0, after = 0;
  drawn(before);
  frame();
  drawn(after);
  EXPECT_EQ(after, before) << "nothing changed, yet the list was made again";

  struct Change {
    const char* what;
    std::function<void()> apply;
  };
  Change changes[] = {
      {"text", [&] { label->getComponent<Text>()->text = "SPEED 13"; }},
      {"text colour", [&] { label->getComponent<Text>()->color = Vec4(1, 0, 0, 1); }},
      {"font size", [&] { label->getComponent<Text>()->fontSize = 40; }},
      {"image colour", [&] { panel->getComponent<Image>()->color = Vec4(0, 1, 0, 1); }},
      {"sprite", [&] { panel->getComponent<Image>()->sprite = "rounded"; }},
      {"fill",
       [&] {
         auto* img = panel->getComponent<Image>();
         img->fillMethod = "horizontal";
         img->setFillAmount(0.4f);
       }},
      {"centre left out", [&] { panel->getComponent<Image>()->fillCenter = false; }},
      {"layout",
       [&] {
         rectOf(*panel).place({0.5f, 0.5f}, {30, 200}, {400, 100});
       }},
      {"hidden", [&] { quit->setActive(false); }},
      {"shown again", [&] { quit->setActive(true); }},
      {"component off", [&] { label->getComponent<Text>()->setEnabled(false); }},
      {"hover look",
       [&] {
         input.setHover(centre({-150, -100}));
       }},
      {"press look",
       [&] {
         input.pointerDown(1, centre({150, -100}));
       }},
      {"released",
       [&] {
         input.pointerUp(1, centre({150, -100}));
       }},
      {"focus ring moves",
       [&] {
         input.pressKey("Right");
         frame();
         input.releaseKey("Right");
       }},
      {"not interactable", [&] { play->getComponent<Button>()->interactable = false; }},
      {"overlay text",
       [&] {
         ui.overlayText({10, 10}, "fps 60", 16);
       }},
      {"screen size", [&] { ui.setScreenSize(1024, 600); }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    c.apply();
    // The overlay text lives for the frame it was given in: draw within that frame.
    if (std::string(c.what) != "overlay text") frame();
    uint64_t version = 0;
    auto list = drawn(version);
    EXPECT_NE(version, after) << "the change was not drawn";
    EXPECT_TRUE(same(list, fresh())) << "the list differs from one made from scratch";
    frame();
    drawn(after);
  }
}

}  // namespace
}  // namespace gs::uitest
