/*
 * Turns JSON text into scenes and checks both the objects that come out and the messages for text
 * that must be refused. Text goes through the parser into a value tree, then into a scene file,
 * which is either built into an engine or merely checked. Refusals at any of these stages arrive
 * as a ContentError whose text says where the trouble is. The Probe component supplies a field of
 * each kind the tests wire.
 */
#include "platform/io/scene_file.h"

#include <gtest/gtest.h>

#include "tests/platform/scene/probe.h"

namespace gs::test {
namespace {

// The name t.json is passed to both stages, so an error from the parser and one from the scene
// rules start alike.
SceneFile fromText(const std::string& text) {
  return SceneFile::fromValue(parseJsonText(text, "t.json"), "t.json");
}

// Hud comes first in the file yet refers to Bus and Bus/Cab, which are written after it. Its
// references can therefore be filled in only once all the objects exist.
TEST(SceneFile, WiresEveryFieldKindAndResolvesReferencesAfterTheWholeFile) {
  Engine e;
  auto file = fromText(R"({"objects": [
    {"name": "Hud", "position": [1, 2, 3], "components": [
      {"type": "Probe", "count": 3, "speed": 2.5, "flag": true, "label": "go", "offset": [0, 1, 0],
       "target": "Bus/Cab", "peer": "Bus", "levels": [1, 2, 3], "stops": ["Bus", "Bus/Cab"],
       "onClick": [{"target": "Bus", "component": "Probe", "handler": "Take", "arg": 4}]}]},
    {"name": "Bus", "tag": "Player", "components": [{"type": "Probe"}],
     "children": [{"name": "Cab", "active": false}]}]})");
  file.build(e);
  auto* p = e.find("Hud")->getComponent<Probe>();
  EXPECT_EQ(p->count, 3);
  EXPECT_FLOAT_EQ(p->speed, 2.5f);
  EXPECT_TRUE(p->flag);
  EXPECT_EQ(p->label, "go");
  EXPECT_EQ(p->offset, Vec3(0, 1, 0));
  // Cab is inactive, so the lookup passes true to include inactive objects. A reference field has
  // to reach such an object as well.
  EXPECT_EQ(p->target.get(), e.find("Bus/Cab", true));
  EXPECT_EQ(p->peer.get(), e.find("Bus")->getComponent<Probe>());
  EXPECT_EQ(p->levels, (std::vector<int>{1, 2, 3}));
  ASSERT_EQ(p->stops.size(), 2u);
  EXPECT_EQ(p->stops[1].get(), e.find("Bus/Cab", true));
  EXPECT_EQ(e.find("Hud")->position(), Vec3(1, 2, 3));
  EXPECT_EQ(e.findWithTag("Player"), e.find("Bus"));
  ASSERT_EQ(p->onClick.size(), 1u);
  // Running the binding shows that target, component, handler and argument were all wired: the 4
  // from the file must arrive in the probe on Bus.
  EXPECT_TRUE(invokeBinding(p->onClick[0]));
  EXPECT_EQ(e.find("Bus")->getComponent<Probe>()->lastArg, 4);
}

TEST(SceneFile, RefusesBadFilesNamingFileObjectPathAndField) {
  struct Case {
    const char* text;
    const char* message;
  };
  // The range cases fail at different depths. 1e999 does not fit a double, so the JSON itself is
  // refused; 1e300 fits a double but not the float speed; 1e30 fits a float but not the int count.
  const Case cases[] = {
      {R"({"objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Probe", "count": 1.5}]}]}]})",
       "t.json: A/B: Probe.count: expected an integer"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speeed": 1}]}]})",
       "t.json: A: Probe has no field \"speeed\""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "t.json: A: unknown component class Nope"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "target": "Missing/Thing"}]}]})",
       "t.json: A: Probe.target: no object at \"Missing/Thing\""},
      {R"({"objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Probe", "peer": "A"}]}]})",
       "t.json: B: Probe.peer: \"A\" has no Probe component"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onClick": [{"target": "A", "component": "Probe", "handler": "Fly"}]}]}]})",
       "t.json: A: Probe.onClick: [0]: Probe has no handler Fly"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onClick": [{"target": "A", "component": "Probe", "handler": "Take", "arg": "x"}]}]}]})",
       "Probe.Take: handler takes int"},
      {R"({"objects": [{"name": "A", "colour": 3}]})", "t.json: A: unknown key \"colour\""},
      {R"({"objects": [{"name": "A", "position": [1, 2]}]})",
       "t.json: A: position: expected an array of 3 numbers"},
      {R"({"objects": [{"tag": "x"}]})", "t.json: objects: every object needs a non-empty \"name\""},
      // Numbers beyond what the field or a double can hold.
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "count": 1e30}]}]})",
       "t.json: A: Probe.count: 1e+30 is out of range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1e300}]}]})",
       "t.json: A: Probe.speed: 1e+300 is out of range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "speed": 1e999}]}]})",
       "t.json: invalid JSON"},
      {R"({"objects": [{"name": "A", "position": [0, 1e39, 0]}]})",
       "t.json: A: position: 1e+39 is out of range"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Probe", "onClick": [{"target": "A", "component": "Probe", "handler": "Take", "arg": 1e30}]}]}]})",
       "handler takes int: 1e+30 is out of range"},
  };
  for (const Case& c : cases) {
    try {
      // A check that returns normally reaches the ADD_FAILURE below; a refusal jumps to the
      // handler.
      fromText(c.text).check();
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const ContentError& err) {
      // Matched as a part of the text, so a case may list only the telling piece, as the handler
      // cases do.
      EXPECT_NE(std::string(err.what()).find(c.message), std::string::npos) << err.what();
    }
  }
}

// Each level adds an object and its children array, so 20000 levels go far past the limit of 256.
// The refusal has to come as an ordinary error, since running out of stack would end the whole
// test program.
TEST(SceneFile, DeepNestingIsRefusedBeforeItCanOverflowTheStack) {
  std::string text = R"({"objects": [)";
  for (int i = 0; i < 20000; ++i) text += R"({"name": "n", "children": [)";
  for (int i = 0; i < 20000; ++i) text += "]}";
  text += "]}";
  try {
    fromText(text).check();
    ADD_FAILURE() << "accepted 20000 levels";
  } catch (const ContentError& err) {
    EXPECT_NE(std::string(err.what()).find("t.json: nested deeper than 256 levels"), std::string::npos)
        << err.what();
  }
}

// The tree is the text's: every kind, members in file order, containers inside containers; 256
// levels are read and the 257th refused; a member written twice is refused wherever it is.
TEST(SceneFile, ParsedTextKeepsEveryKindInFileOrderAndRefusesTwiceWrittenMembers) {
  Value v = parseJsonText(
      R"({"b": [1, -2, 3.5, 4e2, "s", true, false, null, {}, [], {"q": [[7]]}], "a": {"z": 1, "y": "w"}})",
      "t.json");
  ASSERT_TRUE(v.isObject());
  ASSERT_EQ(v.members().size(), 2u);
  EXPECT_EQ(v.members()[0].first, "b");
  EXPECT_EQ(v.members()[1].first, "a");
  const auto& b = v.members()[0].second.items();
  ASSERT_EQ(b.size(), 11u);
  // A number counts as integral by how it is written as well as by its value: 1 and -2 do, while
  // 4e2 does not, although it equals 400.
  EXPECT_TRUE(b[0].isIntegral() && b[0].asNumber() == 1);
  EXPECT_TRUE(b[1].isIntegral() && b[1].asNumber() == -2);
  EXPECT_TRUE(!b[2].isIntegral() && b[2].asNumber() == 3.5);
  EXPECT_TRUE(!b[3].isIntegral() && b[3].asNumber() == 400);
  EXPECT_EQ(b[4].asString(), "s");
  EXPECT_TRUE(b[5].isBool() && b[5].asBool());
  EXPECT_TRUE(b[6].isBool() && !b[6].asBool());
  EXPECT_TRUE(b[7].isNull());
  EXPECT_TRUE(b[8].isObject() && b[8].members().empty());
  EXPECT_TRUE(b[9].isArray() && b[9].items().empty());
  // Goes through an object, an array and a second array to the 7, so containers must keep their
  // contents at each depth.
  EXPECT_EQ(b[10].find("q")->items()[0].items()[0], Value(7));
  EXPECT_EQ(v.members()[1].second.members()[0].first, "z");
  EXPECT_EQ(*v.members()[1].second.find("y"), Value("w"));

  // Builds that many opening brackets followed by as many closing ones; nested(2) gives [[]]. The
  // two calls below sit on either side of the limit.
  auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  EXPECT_NO_THROW(parseJsonText(nested(256), "t.json"));
  EXPECT_THROW(parseJsonText(nested(257), "t.json"), ContentError);
  // The second text hides the repeated member in an object inside an array, with another member
  // between the two, so comparing neighbours or only the top level would miss it.
  for (const char* text : {R"({"a": 1, "a": 2})", R"([{"k": {"x": 1, "y": 2, "x": 3}}])"}) {
    try {
      parseJsonText(text, "t.json");
      ADD_FAILURE() << "accepted " << text;
    } catch (const ContentError& err) {
      EXPECT_NE(std::string(err.what()).find("is written twice"), std::string::npos) << err.what();
    }
  }
}

TEST(SceneFile, SyntaxErrorsNameLineAndColumn) {
  try {
    // The value missing after "name" is on the third line of the text, hence the 3 in the expected
    // message.
    parseJsonText("{\n  \"objects\": [\n    {\"name\": }\n]}", "bad.json");
    FAIL();
  } catch (const ContentError& err) {
    EXPECT_NE(std::string(err.what()).find("bad.json:3:"), std::string::npos) << err.what();
  }
}

// The check must leave the caller's engine empty and still the current one, so a file can be
// checked while a game is running.
TEST(SceneFile, CheckCreatesNothingInTheRunningEngine) {
  Engine e;
  fromText(R"({"objects": [{"name": "A", "components": [{"type": "Probe"}]}]})").check();
  EXPECT_EQ(e.objectCount(), 0u);
  EXPECT_EQ(&Engine::current(), &e);
}

// Both copies contain an object at AdsManager/Panel. A search of the whole scene by that path
// could give both probes the same panel, so each reference has to be looked up within its own
// copy.
TEST(SceneFile, TemplatesResolveInsideTheirOwnCopy) {
  Engine e;
  fromText(R"({"objects": [], "templates": {"Ads": {"name": "AdsManager", "components": [
      {"type": "Probe", "target": "AdsManager/Panel"}], "children": [{"name": "Panel"}]}}})")
      .build(e);
  auto* a = e.instantiate("Ads");
  auto* b = e.instantiate("Ads");
  EXPECT_EQ(a->getComponent<Probe>()->target.get(), a->findChild("Panel"));
  EXPECT_EQ(b->getComponent<Probe>()->target.get(), b->findChild("Panel"));
}

}  // namespace
}  // namespace gs::test
