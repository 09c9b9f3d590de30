// Canvas scaling, anchored rectangles, hit testing and the widgets.
#include "engine/ui.h"

#include <gtest/gtest.h>

#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/resources.h"
#include "engine_fixture.h"

namespace engine::test {
namespace {

// A screen size in pixels, the width-or-height weight, and the canvas scale expected from them
// against an 800 x 600 reference.
struct ScaleCase {
  int w, h;
  float match;
  float scale;
};

// EngineTest already brings the gtest base class, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class CanvasScaleTest : public EngineTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScaleTest, ScalesFromTheReferenceResolution) {
  Screen::SetSize(GetParam().w, GetParam().h);
  Canvas* c = GameObject::Create("Canvas")->AddComponent<Canvas>();
  c->referenceResolution = {800, 600};
  c->matchWidthOrHeight = GetParam().match;
  EXPECT_NEAR(c->scaleFactor(), GetParam().scale, 1e-5);
  // The canvas rectangle is in canvas units; multiplied by the scale it must cover the screen
  // exactly.
  EXPECT_NEAR(c->canvasRect().width * c->scaleFactor(), GetParam().w, 1e-3);
  EXPECT_NEAR(c->canvasRect().height * c->scaleFactor(), GetParam().h, 1e-3);
}

// Weight 0 follows the width (1600 / 800 = 2) and weight 1 the height (600 / 600 = 1). Halfway is
// the geometric mean, sqrt(2 x 1) = 1.414, not the average 1.5.
INSTANTIATE_TEST_SUITE_P(Cases, CanvasScaleTest,
                         ::testing::Values(ScaleCase{800, 600, 0, 1}, ScaleCase{1600, 1200, 0.5f, 2},
                                           ScaleCase{1600, 600, 0, 2}, ScaleCase{1600, 600, 1, 1},
                                           ScaleCase{1600, 600, 0.5f, 1.4142135f}, ScaleCase{400, 600, 0, 0.5f}));

struct RectCase {
  glm::vec2 anchorMin, anchorMax, pivot, pos, size;
  Rect expected;  // in a parent of (0, 0, 200, 100)
};

// The rectangle math needs no scene, so this suite runs without the engine fixture.
class RectTransformTest : public ::testing::TestWithParam<RectCase> {};

// The anchors span a part of the parent and sizeDelta is added to that span. The pivot says which
// point of the resulting rectangle sits at the anchor point plus anchoredPosition. The origin is
// at the lower left with y up.
TEST_P(RectTransformTest, PlacesWithinTheParent) {
  RectTransform rt;
  rt.anchorMin = GetParam().anchorMin;
  rt.anchorMax = GetParam().anchorMax;
  rt.pivot = GetParam().pivot;
  rt.anchoredPosition = GetParam().pos;
  rt.sizeDelta = GetParam().size;
  EXPECT_EQ(rt.RectIn(Rect{0, 0, 200, 100}), GetParam().expected);
}

// Traced for the corner case: the anchor is at (200, 0), the offset moves it to (190, 10), and a
// pivot of (1, 0) puts the left edge at 190 - 50 = 140. For the full stretch, the width is 200 -
// 10 = 190, centred on 100, so it starts at 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, RectTransformTest,
    ::testing::Values(
        // Centred, fixed size.
        RectCase{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {40, 20}, {80, 40, 40, 20}},
        // Bottom-right corner, pivot at the corner, pulled in by 10.
        RectCase{{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {50, 30}, {140, 10, 50, 30}},
        // Top strip stretched across, 20 high.
        RectCase{{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 20}, {0, 80, 200, 20}},
        // Full stretch with a 5 margin.
        RectCase{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, -10}, {5, 5, 190, 90}}));

// Shared scene for the widget tests: one canvas at scale 2. Widgets are placed in canvas units
// while events and raycasts use screen pixels, so a widget's size doubles when read as a target
// for a tap.
class UiTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetSize(1600, 1200);  // canvas scale 2 over 800 x 600
    canvasObj = GameObject::Create("Canvas");
    canvas = canvasObj->AddComponent<Canvas>();
    canvas->referenceResolution = {800, 600};
  }
  // A null parent means the canvas itself. The anchor is a fraction of the parent, so {0.5, 0.5}
  // directly under the canvas is pixel (800, 600).
  GameObject* Widget(const std::string& name, Transform* parent, const glm::vec2& anchor, const glm::vec2& size,
                     const glm::vec2& offset = glm::vec2(0)) {
    GameObject* go = GameObject::Create(name, parent ? parent : &canvasObj->transform());
    go->AddComponent<RectTransform>()->Place(anchor, size, offset);
    return go;
  }
  // The listener keeps the clicks pointer, so the counter must outlive any tap on the button. The
  // Image gives the button an area that raycasts can hit.
  Button* MakeButton(const std::string& name, const glm::vec2& anchor, int* clicks) {
    GameObject* go = Widget(name, nullptr, anchor, {100, 50});
    go->AddComponent<Image>();
    Button* b = go->AddComponent<Button>();
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }
  // Only queues the event; nothing reacts until the next engine->Frame.
  void Touch(PlatformEvent::Type type, glm::vec2 p, int finger = 0) {
    PlatformEvent e;
    e.type = type;
    e.position = p;
    e.fingerId = finger;
    Input::QueueEvent(e);
  }
  // Runs a frame after the press and another after the release, so a resulting click has been
  // delivered when this returns.
  void Tap(glm::vec2 p) {
    Touch(PlatformEvent::Type::TouchDown, p);
    engine->Frame(1.0 / 30);
    Touch(PlatformEvent::Type::TouchUp, p);
    engine->Frame(1.0 / 30);
  }
  GameObject* canvasObj = nullptr;
  Canvas* canvas = nullptr;
};

TEST_F(UiTest, WidgetPathsAndScreenRects) {
  GameObject* br = Widget("BottomRight", nullptr, {1, 0}, {200, 100});
  GameObject* battle = Widget("Battle", &br->transform(), {0.5f, 0.5f}, {100, 50});
  GameObject* mask = Widget("Mask", &battle->transform(), {0.5f, 0.5f}, {100, 50});
  mask->AddComponent<Image>();
  // Find follows a slash-separated path of child names, relative to the transform it is called on.
  Transform* found = canvasObj->transform().Find("BottomRight/Battle/Mask");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->gameObject().GetComponent<Image>(), mask->GetComponent<Image>());
  // Canvas 800 x 600 units; the panel's lower-right corner is the canvas's.
  EXPECT_EQ(br->GetComponent<RectTransform>()->GetCanvasRect(), (Rect{600, 0, 200, 100}));
  // The panel's centre is at (700, 50) in canvas units and both children are centred on it, so the
  // mask is (650, 25, 100, 50). Scale 2 gives the pixel values.
  EXPECT_EQ(mask->GetComponent<RectTransform>()->GetScreenRect(), (Rect{1300, 50, 200, 100}));
}

// Two buttons cover the same spot, so only sibling order decides which one is hit and clicked.
TEST_F(UiTest, TopmostWidgetTakesTheHitAndBlocksPointerOverUi) {
  int backClicks = 0, frontClicks = 0;
  MakeButton("Back", {0.5f, 0.5f}, &backClicks);
  MakeButton("Front", {0.5f, 0.5f}, &frontClicks);  // later sibling: on top
  EXPECT_EQ(EventSystem::Raycast({800, 600})->name(), "Front");
  std::vector<GameObject*> all;
  // Fills the caller's list from the topmost widget down, so the covered button comes second.
  EventSystem::RaycastAll({800, 600}, all);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1]->name(), "Back");
  EXPECT_EQ(EventSystem::Raycast({10, 10}), nullptr);
  Tap({800, 600});
  EXPECT_EQ(frontClicks, 1);
  EXPECT_EQ(backClicks, 0);

  Touch(PlatformEvent::Type::TouchDown, {800, 600});
  engine->Frame(1.0 / 30);
  // Checked while the finger is still down, with the finger's id and with the default pointer.
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject(0));
  EXPECT_TRUE(EventSystem::IsPointerOverGameObject());
  Touch(PlatformEvent::Type::TouchUp, {800, 600});
  engine->Frame(1.0 / 30);
  // A different finger lands on an empty corner and must not inherit the result of the first.
  Touch(PlatformEvent::Type::TouchDown, {5, 5}, 1);
  engine->Frame(1.0 / 30);
  EXPECT_FALSE(EventSystem::IsPointerOverGameObject(1));
}

// The buttons are centred on pixels (400, 600) and (1200, 600), which are the points pressed
// below.
TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheSameInteractableWidget) {
  int leftClicks = 0, rightClicks = 0;
  MakeButton("Left", {0.25f, 0.5f}, &leftClicks);
  Button* right = MakeButton("Right", {0.75f, 0.5f}, &rightClicks);
  // Press on one, release on the other: nothing.
  Touch(PlatformEvent::Type::TouchDown, {400, 600});
  engine->Frame(1.0 / 30);
  // The drag ends over the other button, so neither saw both halves of a click.
  Touch(PlatformEvent::Type::TouchMove, {1200, 600});
  engine->Frame(1.0 / 30);
  Touch(PlatformEvent::Type::TouchUp, {1200, 600});
  engine->Frame(1.0 / 30);
  EXPECT_EQ(leftClicks + rightClicks, 0);
  // Not interactable: still hit (blocks), never clicked.
  right->interactable = false;
  Tap({1200, 600});
  EXPECT_EQ(rightClicks, 0);
  EXPECT_TRUE(EventSystem::Raycast({1200, 600}) != nullptr);
  // The mouse works as well as a touch.
  right->interactable = true;
  PlatformEvent down;
  down.type = PlatformEvent::Type::MouseDown;
  down.position = {1200, 600};
  Input::QueueEvent(down);
  PlatformEvent up = down;
  up.type = PlatformEvent::Type::MouseUp;
  Input::QueueEvent(up);  // same frame: spread over two
  engine->Frame(1.0 / 30);
  // The first frame handles only the press; the release waits for the next one, so a fast click
  // within a single frame is not lost.
  EXPECT_EQ(rightClicks, 0);
  engine->Frame(1.0 / 30);
  EXPECT_EQ(rightClicks, 1);
}

// Switches off one condition at a time: the object's active state, the image's raycastTarget, then
// the canvas.
TEST_F(UiTest, HiddenOrDisabledWidgetsTakeNoHits) {
  int clicks = 0;
  Button* b = MakeButton("B", {0.5f, 0.5f}, &clicks);
  b->gameObject().SetActive(false);
  EXPECT_EQ(EventSystem::Raycast({800, 600}), nullptr);
  b->gameObject().SetActive(true);
  b->GetComponent<Image>()->raycastTarget = false;
  EXPECT_EQ(EventSystem::Raycast({800, 600}), nullptr);
  canvas->SetEnabled(false);
  // Restored so that the disabled canvas alone explains the miss below.
  b->GetComponent<Image>()->raycastTarget = true;
  EXPECT_EQ(EventSystem::Raycast({800, 600}), nullptr);
}

// A choice must update the value, the caption and the listener together, while dismissing the list
// must touch none of them.
TEST_F(UiTest, DropdownOpensAListAndReportsTheChoice) {
  GameObject* go = Widget("Nation", nullptr, {0.5f, 0.5f}, {160, 30});
  go->AddComponent<Image>();
  GameObject* label = Widget("Label", &go->transform(), {0.5f, 0.5f}, {160, 30});
  label->AddComponent<Text>();
  Dropdown* dd = go->AddComponent<Dropdown>();
  dd->AddOptions({"USA", "GER"});
  // -1 is no option index, so it shows that the listener has not been called.
  int reported = -1;
  dd->onValueChanged.AddListener([&](int v) { reported = v; });
  // The caption is read only after a frame has run. The first option is selected without any call
  // to choose it.
  engine->Frame(1.0 / 30);
  EXPECT_EQ(label->GetComponent<Text>()->text, "USA");
  Tap({800, 600});
  ASSERT_TRUE(dd->expanded());
  // Items of 30 units (60 px) under the caption, which spans y 570..630.
  Tap({800, 570 - 60 - 30});
  EXPECT_FALSE(dd->expanded());
  // The first item spans y 510 to 570 and the second 450 to 510, so the tap at y 480 hits the
  // middle of the second, index 1.
  EXPECT_EQ(dd->value(), 1);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(label->GetComponent<Text>()->text, "GER");
  // Clicking outside an open list closes it without a change.
  reported = -1;
  Tap({800, 600});
  ASSERT_TRUE(dd->expanded());
  // Far from both the caption and the list near the screen's centre.
  Tap({50, 1150});
  EXPECT_FALSE(dd->expanded());
  EXPECT_EQ(reported, -1);
}

// Covers the whole edit: text before focus is dropped, typed text is filtered, and a tap elsewhere
// ends the edit and reports the result.
TEST_F(UiTest, InputFieldTakesTypedTextWhenFocused) {
  GameObject* go = Widget("Field", nullptr, {0.5f, 0.5f}, {200, 40});
  go->AddComponent<Image>();
  GameObject* text = Widget("Text", &go->transform(), {0.5f, 0.5f}, {200, 40});
  text->AddComponent<Text>();
  GameObject* ph = Widget("Placeholder", &go->transform(), {0.5f, 0.5f}, {200, 40});
  ph->AddComponent<Text>()->text = "Level";
  InputField* field = go->AddComponent<InputField>();
  field->contentType = InputContentType::IntegerNumber;
  field->characterLimit = 3;
  std::string ended;
  field->onEndEdit.AddListener([&](const std::string& s) { ended = s; });
  engine->Frame(1.0 / 30);
  // The placeholder shows while the field is empty and is deactivated once it has text.
  EXPECT_TRUE(ph->activeSelf());
  PlatformEvent typed;
  typed.type = PlatformEvent::Type::TextInput;
  typed.text = "12";
  Input::QueueEvent(typed);
  engine->Frame(1.0 / 30);
  EXPECT_EQ(field->text(), "");  // not focused yet
  Tap({800, 600});
  EXPECT_TRUE(field->isFocused());
  // The letter is refused, and so is the minus since it does not come first. 4, 5 and 6 then fill
  // the limit of 3, and 7 and 8 are dropped. The earlier "12" must not reappear either.
  typed.text = "4a-5678";
  Input::QueueEvent(typed);
  engine->Frame(1.0 / 30);
  EXPECT_EQ(field->text(), "456");
  EXPECT_EQ(text->GetComponent<Text>()->text, "456");
  EXPECT_FALSE(ph->activeSelf());
  Tap({10, 10});  // elsewhere: ends the edit
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, "456");
  field->contentType = InputContentType::Standard;
  // A limit of 0 means no limit, as the three characters typed next are accepted.
  field->characterLimit = 0;
  field->SetText("");
  // Type works directly, without an event or focus. Each of these syllables takes three bytes in
  // UTF-8, so length and Backspace have to work in characters; removing one byte would leave
  // broken text.
  field->Type("한국어");
  EXPECT_EQ(Utf8Length(field->text()), 3u);
  field->Backspace();
  EXPECT_EQ(field->text(), "한국");
}

// A field that selects all on focus: what it held is replaced by the first
// typing or cleared by a Backspace, once per focus; a plain field appends.
TEST_F(UiTest, InputFieldSelectingAllOnFocusReplacesWhatItHeld) {
  GameObject* go = Widget("Field", nullptr, {0.5f, 0.5f}, {200, 40});
  go->AddComponent<Image>();
  InputField* field = go->AddComponent<InputField>();
  field->contentType = InputContentType::IntegerNumber;
  engine->Frame(1.0 / 30);
  const struct {
    bool selectAll;
    bool backspaceFirst;
    const char* typed;
    const char* after;
  } cases[] = {{false, false, "5", "10005"}, {true, false, "5", "5"}, {true, true, "", ""}, {true, true, "7", "7"},
               {false, true, "", "100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.after);
    field->selectAllOnFocus = c.selectAll;
    field->SetText("1000");
    Tap({800, 600});
    ASSERT_TRUE(field->isFocused());
    if (c.backspaceFirst) field->Backspace();
    field->Type(c.typed);
    field->Type("");  // the selection went with the first change: later typing appends
    EXPECT_EQ(field->text(), c.after);
    if (*c.after != 0) {
      field->Type("1");
      EXPECT_EQ(field->text(), std::string(c.after) + "1");
    }
    Tap({10, 10});
    EXPECT_FALSE(field->isFocused());
  }
}

// Follows a popup from its delayed opening through blocking and closing, then tries a template
// name that does not exist.
TEST_F(UiTest, PopupOpensBehindADarkenedBackgroundAfterItsDelay) {
  // The name given here is the key that popupTemplate refers to below.
  GameObject* t = Templates::Create("Prefabs/WinPopup");
  t->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {300, 200});
  t->AddComponent<Image>();
  int behindClicks = 0;
  MakeButton("Behind", {0.1f, 0.1f}, &behindClicks);
  GameObject* manager = GameObject::Create("GameManager");
  PopupOpener* opener = manager->AddComponent<PopupOpener>();
  opener->popupTemplate = "Prefabs/WinPopup";
  opener->delay = 0.5f;
  opener->OpenPopup();
  engine->Frame(0.25);
  EXPECT_EQ(opener->popup(), nullptr);
  // The two frames add up to 0.55 s, just past the delay of 0.5 s.
  engine->Frame(0.3);
  ASSERT_NE(opener->popup(), nullptr);
  ASSERT_NE(opener->background(), nullptr);
  EXPECT_EQ(opener->popup()->transform().parent(), &canvasObj->transform());
  // Later siblings are drawn on top, so the background needs the lower index to darken the scene
  // but not the popup.
  EXPECT_LT(opener->background()->transform().GetSiblingIndex(), opener->popup()->transform().GetSiblingIndex());
  EXPECT_EQ(opener->background()->GetComponent<Image>()->color.a, opener->backgroundColor.a);
  // The background blocks the widgets beneath.
  Tap({160, 120});
  // (160, 120) is the centre of the Behind button and lies outside the popup, which spans x 500 to
  // 1100 and y 400 to 800. Only the background can stop this tap.
  EXPECT_EQ(behindClicks, 0);
  EXPECT_EQ(EventSystem::Raycast({160, 120}), opener->background());
  opener->popup()->GetComponent<Popup>()->Close();
  // The popup and its background are checked only after a frame, which lets the close take effect.
  engine->Frame(1.0 / 30);
  EXPECT_EQ(opener->popup(), nullptr);
  EXPECT_EQ(opener->background(), nullptr);
  // The same tap now gets through, which shows that the background was what blocked it.
  Tap({160, 120});
  EXPECT_EQ(behindClicks, 1);

  LogCapture log;
  opener->popupTemplate = "Prefabs/Missing";
  opener->delay = 0;
  opener->OpenPopup();
  // With no delay the lookup fails inside OpenPopup itself, so the error is logged without running
  // a frame.
  EXPECT_TRUE(log.Has(LogLevel::Error, "popup template 'Prefabs/Missing' not found", true));
}

// Stands for a script on a popup's root; its counter shows which instance a button called.
class PopupScript : public ComponentOf<PopupScript> {
 public:
  int nexts = 0;
  void OnNext() { ++nexts; }
};

// A button inside a template calls a script on the same template. After copying, the copied button
// must call the copied script, or every popup would act on the template.
TEST_F(UiTest, PersistentListenersFollowTheCopy) {
  GameObject* t = Templates::Create("Prefabs/Popup");
  t->AddComponent<RectTransform>()->Stretch();
  PopupScript* templateScript = t->AddComponent<PopupScript>();
  GameObject* next = GameObject::Create("Next", &t->transform());
  next->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, {100, 50});
  next->AddComponent<Image>();
  // Stored as a component and a member function, which lets Instantiate redirect it to the
  // matching component in the copy. A lambda's captures cannot be redirected that way.
  next->AddComponent<Button>()->onClick.AddPersistentListener(templateScript, &PopupScript::OnNext);
  int plain = 0;
  next->GetComponent<Button>()->onClick.AddListener([&plain] { ++plain; });

  // The copy's root stretches over the canvas, so its centred button lies under the tap at (800,
  // 600).
  GameObject* copy = GameObject::Instantiate(*t, &canvasObj->transform());
  Tap({800, 600});
  EXPECT_EQ(copy->GetComponent<PopupScript>()->nexts, 1);
  // The template's own script stays untouched.
  EXPECT_EQ(templateScript->nexts, 0);
  EXPECT_EQ(plain, 1);  // plain listeners are copied as they are
  GameObject::Destroy(copy);
  // Destroy is followed by a frame before the check, so the removal has been carried out. The
  // template still exists, yet it takes no hits.
  engine->Frame(1.0 / 30);
  EXPECT_EQ(EventSystem::Raycast({800, 600}), nullptr);
}

TEST_F(UiTest, UiIsDrawnInSiblingOrderInScreenPixels) {
  GameObject* panel = Widget("Panel", nullptr, {0, 0}, {100, 50}, {0, 0});
  // Anchor and pivot both at the lower left put the panel's corner exactly on the screen's origin.
  panel->GetComponent<RectTransform>()->pivot = {0, 0};
  panel->AddComponent<Image>()->color = Color::Red();
  GameObject* label = Widget("Label", &panel->transform(), {0.5f, 0.5f}, {100, 50});
  Text* text = label->AddComponent<Text>();
  text->text = "1,500";
  text->fontSize = 20;
  engine->Frame(1.0 / 30);
  const auto& ui = engine->renderFrame().ui;
  // An assertion that stops the test here, since the lines below index both entries. The parent's
  // image comes first and the child's text over it.
  ASSERT_EQ(ui.size(), 2u);
  EXPECT_EQ(ui[0].kind, UiDraw::Kind::Rect);
  // 100 x 50 canvas units at scale 2.
  EXPECT_EQ(ui[0].rect, (Rect{0, 0, 200, 100}));
  EXPECT_EQ(ui[1].kind, UiDraw::Kind::Text);
  EXPECT_EQ(ui[1].text, "1,500");
  // Font sizes scale with the canvas too: 20 x 2 = 40 pixels.
  EXPECT_FLOAT_EQ(ui[1].fontSize, 40);
}

}  // namespace
}  // namespace engine::test
