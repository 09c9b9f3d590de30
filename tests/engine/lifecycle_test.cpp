// Lifecycle order, activation, destruction, delayed calls, messages.
#include "engine/component.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/time.h"
#include "engine_fixture.h"

namespace engine::test {
namespace {

// One list shared by all recorders, so the order of callbacks across different objects can be
// compared as well.
std::vector<std::string> g_events;

// Logs each lifecycle callback as "tag.Callback". The optional hooks run after their callback is
// logged, so whatever a hook causes appears later in the list.
class Recorder : public ComponentOf<Recorder> {
 public:
  explicit Recorder(std::string tag = "r") : tag_(std::move(tag)) {}
  std::function<void(Recorder&)> onUpdate;
  std::function<void(Recorder&)> onAwake;

 protected:
  void Awake() override {
    Log("Awake");
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override { Log("OnEnable"); }
  void Start() override { Log("Start"); }
  void FixedUpdate() override { Log("FixedUpdate"); }
  void Update() override {
    Log("Update");
    if (onUpdate) onUpdate(*this);
  }
  void LateUpdate() override { Log("LateUpdate"); }
  void OnDisable() override { Log("OnDisable"); }
  void OnDestroy() override { Log("OnDestroy"); }

 private:
  void Log(const char* what) { g_events.push_back(tag_ + "." + what); }
  std::string tag_;
};

using Events = std::vector<std::string>;

class LifecycleTest : public EngineTest {
 protected:
  // The base class builds the engine first. Clearing afterwards drops events that an earlier test
  // left behind, for example while its engine was torn down.
  void SetUp() override {
    EngineTest::SetUp();
    g_events.clear();
  }
  // Swapping empties the shared list, so each expectation covers only what happened since the
  // previous Take.
  Events Take() {
    Events e;
    e.swap(g_events);
    return e;
  }
};

TEST_F(LifecycleTest, SceneLoadAwakensAfterTheWholeTreeExistsThenRunsFrameOrder) {
  SceneManager::AddScene("S", [](Scene&) {
    GameObject* a = GameObject::Create("A");
    a->AddComponent<Recorder>("a");
    GameObject* b = GameObject::Create("B", &a->transform());
    b->AddComponent<Recorder>("b");
    // Pushed as the builder's last act. Its place at the head of the expected list proves that
    // AddComponent did not awaken anything while the tree was being built.
    g_events.push_back("built");
  });
  SceneManager::LoadScene("S");
  EXPECT_EQ(Take(), (Events{"built", "a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));

  engine->Frame(0.02);  // exactly one fixed step
  // Each phase runs over all objects before the next phase begins, parent before child. Start
  // comes ahead of even the first fixed step.
  EXPECT_EQ(Take(), (Events{"a.Start", "b.Start", "a.FixedUpdate", "b.FixedUpdate", "a.Update", "b.Update",
                            "a.LateUpdate", "b.LateUpdate"}));

  // Deactivating the parent disables the child's component too, and at once, without waiting for a
  // frame.
  GameObject::Find("A")->SetActive(false);
  EXPECT_EQ(Take(), (Events{"a.OnDisable", "b.OnDisable"}));
  engine->Frame(0.02);
  EXPECT_TRUE(Take().empty());

  GameObject::Find("A");  // inactive: not found
  EXPECT_EQ(GameObject::Find("A"), nullptr);
}

TEST_F(LifecycleTest, BuildersFindWhatTheyMadeBeforeAnythingAwakes) {
  SceneManager::AddScene("S", [](Scene&) {
    GameObject* grid = GameObject::Create("Grid");
    GameObject::Create("Hidden")->SetActive(false);
    // These checks run inside LoadScene, while the scene is still being built. Find must already
    // see new objects and already skip deactivated ones.
    EXPECT_EQ(GameObject::Find("Grid"), grid);
    EXPECT_EQ(GameObject::Find("Hidden"), nullptr);
    GameObject::Create("Line", &grid->transform());
    EXPECT_NE(GameObject::Find("Grid/Line"), nullptr);
  });
  SceneManager::LoadScene("S");
  EXPECT_NE(GameObject::Find("Grid/Line"), nullptr);
}

TEST_F(LifecycleTest, DestroyRunsAtTheEndOfTheFrame) {
  GameObject* a = GameObject::Create("A");
  auto* r = a->AddComponent<Recorder>("a");
  r->onUpdate = [](Recorder& self) {
    GameObject::Destroy(&self.gameObject());
    g_events.push_back("destroy called");
  };
  // Discards the Awake and OnEnable that AddComponent triggered on the active object.
  Take();
  engine->Frame(0.01);  // no fixed step yet
  // "destroy called" comes before OnDisable, so the object outlives the call. There is no
  // a.LateUpdate: an object marked for destruction drops out of the rest of the frame's callbacks.
  EXPECT_EQ(Take(), (Events{"a.Start", "a.Update", "destroy called", "a.OnDisable", "a.OnDestroy"}));
}

TEST_F(LifecycleTest, DestroyingAParentDestroysEveryChild) {
  GameObject* parent = GameObject::Create("P");
  std::vector<WeakRef<GameObject>> children;
  for (int i = 0; i < 5; ++i) {
    GameObject* c = GameObject::Create("C" + std::to_string(i), &parent->transform());
    c->AddComponent<Recorder>("c" + std::to_string(i));
    children.emplace_back(c);
  }
  GameObject* keep = GameObject::Create("Keep");
  Take();
  engine->Frame(0.01);
  Take();
  // Outside a frame, Destroy takes effect immediately, so the events are read without running
  // another frame.
  GameObject::Destroy(parent);
  Events events = Take();
  EXPECT_EQ(std::count(events.begin(), events.end(), std::string("c4.OnDestroy")), 1);
  // A walk that skipped siblings while the child list shrank would leave some of the five alive or
  // without OnDestroy.
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(children[static_cast<size_t>(i)]) << i;
    EXPECT_NE(std::find(events.begin(), events.end(), "c" + std::to_string(i) + ".OnDestroy"), events.end()) << i;
  }
  EXPECT_EQ(GameObject::Find("Keep"), keep);
  // Running one more frame checks that the engine no longer reaches for the destroyed objects.
  engine->Frame(0.01);
}

TEST_F(LifecycleTest, AddedDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
  GameObject* a = GameObject::Create("A");
  auto* r = a->AddComponent<Recorder>("a");
  r->onUpdate = [](Recorder& self) {
    (void)self;
    // Stops the hook from creating a second B on the next frame.
    if (GameObject::Find("B")) return;
    GameObject::Create("B")->AddComponent<Recorder>("b");
  };
  engine->Frame(0.01);
  // B awakens inside A's Update but gets no Start, Update or LateUpdate in that frame.
  EXPECT_EQ(Take(), (Events{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "b.Awake", "b.OnEnable", "a.LateUpdate"}));
  // Total time reaches 0.015 s, still short of the 0.02 s fixed step, so no FixedUpdate shows up
  // in the list.
  engine->Frame(0.005);
  EXPECT_EQ(Take(), (Events{"b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveObjectAwakensOnFirstActivationAndDisabledComponentSkipsEnable) {
  GameObject* a = GameObject::Create("A");
  a->SetActive(false);
  a->AddComponent<Recorder>("a");
  auto* off = a->AddComponent<Recorder>("off");
  off->SetEnabled(false);
  EXPECT_TRUE(Take().empty());
  a->SetActive(true);
  // Activation awakens both components, but the disabled one gets no OnEnable until it is enabled
  // itself.
  EXPECT_EQ(Take(), (Events{"a.Awake", "a.OnEnable", "off.Awake"}));
  off->SetEnabled(true);
  EXPECT_EQ(Take(), (Events{"off.OnEnable"}));
}

// One run of the fixed-step test: the frames to feed in, the time scale, and the total number of
// steps they must produce.
struct FixedCase {
  std::vector<double> frames;  // real frame times
  float timeScale;
  int64_t expectedSteps;
};

class FixedStepTest : public EngineTest, public ::testing::WithParamInterface<FixedCase> {};

TEST_P(FixedStepTest, FixedStepsCatchUpWithGameTime) {
  const FixedCase& c = GetParam();
  Time::SetTimeScale(c.timeScale);
  int steps = 0;
  struct Counter : ComponentOf<Counter> {
    // A local struct cannot use the enclosing function's variables, so the counter is passed by
    // pointer. It must be set before the first frame, as FixedUpdate dereferences it.
    int* n = nullptr;
    void FixedUpdate() override { ++*n; }
  };
  GameObject::Create("C")->AddComponent<Counter>()->n = &steps;
  for (double dt : c.frames) engine->Frame(dt);
  EXPECT_EQ(steps, c.expectedSteps);
  EXPECT_EQ(engine->time().fixedStepCount, c.expectedSteps);
}

// With a 0.02 s step, two frames of 0.05 s make 0.1 s and so 5 steps. At half speed 0.1 s becomes
// 0.05 s, which gives 2 steps and leaves 0.01 s over. The capped stall of 0.333 s gives 16 steps,
// or 0.32 s.
INSTANTIATE_TEST_SUITE_P(Cases, FixedStepTest,
                         ::testing::Values(FixedCase{{0.01}, 1, 0}, FixedCase{{0.01, 0.01}, 1, 1},
                                           FixedCase{{0.05, 0.05}, 1, 5}, FixedCase{{0.1}, 0, 0},
                                           FixedCase{{0.1}, 0.5f, 2},
                                           // A stall is capped at a third of a second.
                                           FixedCase{{1.0}, 1, 16}));

TEST_F(LifecycleTest, TimeInsideFixedStepReadsTheFixedClock) {
  std::vector<float> seen;
  struct Probe : ComponentOf<Probe> {
    std::vector<float>* out = nullptr;
    void FixedUpdate() override { out->push_back(Time::time()); }
  };
  GameObject::Create("P")->AddComponent<Probe>()->out = &seen;
  // Steps at 0.02 and 0.04 fit into this frame. During each, the clock shows the step's own time,
  // and afterwards it returns to the frame time of 0.05.
  engine->Frame(0.05);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_FLOAT_EQ(seen[0], 0.02f);
  EXPECT_FLOAT_EQ(seen[1], 0.04f);
  EXPECT_FLOAT_EQ(Time::time(), 0.05f);
}

// Has no callbacks of its own. The tests schedule lambdas on it that raise the counter.
class Scheduler : public ComponentOf<Scheduler> {
 public:
  int calls = 0;
};

TEST_F(LifecycleTest, DelayedCallRunsOnceAtItsTime) {
  auto* s = GameObject::Create("S")->AddComponent<Scheduler>();
  s->Invoke([s] { ++s->calls; }, 0.1f);
  EXPECT_TRUE(s->IsInvoking());
  Frames(2, 0.04);  // t = 0.08
  EXPECT_EQ(s->calls, 0);
  Frames(1, 0.04);  // t = 0.12
  EXPECT_EQ(s->calls, 1);
  // Another 0.2 s, twice the original delay, shows that the call does not repeat.
  Frames(5, 0.04);
  EXPECT_EQ(s->calls, 1);
  EXPECT_FALSE(s->IsInvoking());
}

// Disabling the component, deactivating its object or destroying it all
// cancel what it scheduled; enabling again does not bring the calls back.
enum class Stop { DisableComponent, DeactivateObject, DeactivateParent };

class CancelTest : public EngineTest, public ::testing::WithParamInterface<Stop> {};

TEST_P(CancelTest, ScheduledCallsAreCancelledWhenTheComponentStopsRunning) {
  GameObject* parent = GameObject::Create("P");
  GameObject* go = GameObject::Create("S", &parent->transform());
  auto* s = go->AddComponent<Scheduler>();
  s->Invoke([s] { ++s->calls; }, 0.1f);
  // Adds 100 where the single call adds 1, so a wrong total tells which of the two survived.
  s->InvokeRepeating([s] { s->calls += 100; }, 0.05f, 0.05f);
  // Stops at 0.04 s, before either call is due, so a total of zero later can only mean that both
  // were cancelled.
  Frames(1, 0.04);
  switch (GetParam()) {
    case Stop::DisableComponent:
      s->SetEnabled(false);
      // Switched back on at once, here and in the other cases, so the component is running during
      // the frames below. The calls must stay away because they were cancelled, not because the
      // component is off.
      s->SetEnabled(true);
      break;
    case Stop::DeactivateObject:
      go->SetActive(false);
      go->SetActive(true);
      break;
    case Stop::DeactivateParent:
      parent->SetActive(false);
      parent->SetActive(true);
      break;
  }
  EXPECT_FALSE(s->IsInvoking());
  Frames(10, 0.04);
  EXPECT_EQ(s->calls, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, CancelTest,
                         ::testing::Values(Stop::DisableComponent, Stop::DeactivateObject, Stop::DeactivateParent));

TEST_F(LifecycleTest, AwakeMayScheduleButAStoppedComponentCannot) {
  struct Early : ComponentOf<Early> {
    int calls = 0;
    void Awake() override {
      // Scheduled in Awake, before the component has been enabled for the first time. The call
      // must survive that enabling and run once.
      Invoke([this] { ++calls; }, 0.05f);
    }
  };
  Early* e = GameObject::Create("E")->AddComponent<Early>();
  Frames(3, 0.04);
  EXPECT_EQ(e->calls, 1);
  LogCapture log;
  auto* s = GameObject::Create("S")->AddComponent<Scheduler>();
  s->SetEnabled(false);
  // A call made while the component is disabled is dropped with a warning. It is not kept for
  // later, as the frames after re-enabling show.
  s->Invoke([s] { ++s->calls; }, 0.01f);
  EXPECT_TRUE(log.Has(LogLevel::Warning, "the component is not running; the call is dropped", true));
  s->SetEnabled(true);
  Frames(3, 0.04);
  EXPECT_EQ(s->calls, 0);
}

TEST_F(LifecycleTest, RepeatingCallRunsEveryPeriodUntilCancelled) {
  auto* s = GameObject::Create("S")->AddComponent<Scheduler>();
  s->InvokeRepeating([s] { ++s->calls; }, 0.1f, 0.1f);
  // Ending one frame past 0.5 keeps the fifth call from depending on how the sum of the frame
  // times rounds.
  Frames(26, 0.02);  // t = 0.52: calls at 0.1 .. 0.5
  EXPECT_EQ(s->calls, 5);
  s->CancelInvoke();
  // Half a second more would have room for five further calls if the cancel had failed.
  Frames(25, 0.02);
  EXPECT_EQ(s->calls, 5);
}

TEST_F(LifecycleTest, DelayedDestroyHappensAfterTheDelay) {
  GameObject* go = GameObject::Create("Line");
  WeakRef<GameObject> ref(go);
  GameObject::Destroy(go, 0.5f);
  Frames(12, 0.04);  // 0.48
  EXPECT_TRUE(ref);
  Frames(1, 0.04);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, WeakRefTurnsNullAfterDestroyAtFrameEnd) {
  GameObject* go = GameObject::Create("A");
  auto* r = go->AddComponent<Recorder>("a");
  WeakRef<GameObject> objectRef(go);
  WeakRef<Recorder> componentRef(r);
  bool aliveDuringFrame = false;
  // Captures locals by reference, which is fine because the hook runs only inside the Frame call
  // below.
  r->onUpdate = [&](Recorder& self) {
    GameObject::Destroy(&self.gameObject());
    aliveDuringFrame = static_cast<bool>(objectRef) && static_cast<bool>(componentRef);
  };
  engine->Frame(0.01);
  EXPECT_TRUE(aliveDuringFrame);
  EXPECT_FALSE(objectRef);
  EXPECT_FALSE(componentRef);
  // destroyed() tells a reference whose object is gone from one that never pointed at anything,
  // although both test as false.
  EXPECT_TRUE(objectRef.destroyed());
  EXPECT_FALSE(WeakRef<GameObject>().destroyed());
}

TEST_F(LifecycleTest, WeakRefOutlivesSceneAndEngine) {
  SceneManager::AddScene("One", [](Scene&) { GameObject::Create("X"); });
  SceneManager::AddScene("Two", [](Scene&) {});
  SceneManager::LoadScene("One");
  WeakRef<GameObject> x(GameObject::Find("X"));
  ASSERT_TRUE(x);
  // Called outside a frame, so the old scene is gone as soon as the call returns.
  SceneManager::LoadScene("Two");
  EXPECT_FALSE(x);
  GameObject* kept = GameObject::Create("Kept");
  GameObject::DontDestroyOnLoad(kept);
  WeakRef<GameObject> keptRef(kept);
  SceneManager::LoadScene("One");
  EXPECT_TRUE(keptRef);
  EXPECT_EQ(GameObject::Find("Kept"), kept);
  // Ending the engine destroys even objects kept across scenes, and the reference must still be
  // usable afterwards. The reset in TearDown then finds a null pointer and does nothing.
  engine.reset();
  EXPECT_FALSE(keptRef);
}

TEST_F(LifecycleTest, AnObjectKeptWhileItsSceneIsBuiltRunsFromTheNextFrame) {
  SceneManager::AddScene("Building", [](Scene&) {
    GameObject* kept = GameObject::Create("KeptEarly");
    kept->AddComponent<Recorder>("k");
    GameObject::DontDestroyOnLoad(kept);
  });
  SceneManager::AddScene("Other", [](Scene&) {});
  SceneManager::LoadScene("Building");
  EXPECT_EQ(Take(), (Events{"k.Awake", "k.OnEnable"}));
  engine->Frame(0.01);
  EXPECT_EQ(Take(), (Events{"k.Start", "k.Update", "k.LateUpdate"}));
  SceneManager::LoadScene("Other");
  engine->Frame(0.01);
  const Events after = Take();
  EXPECT_NE(std::find(after.begin(), after.end(), "k.Update"), after.end());
  EXPECT_EQ(std::find(after.begin(), after.end(), "k.OnDisable"), after.end());
}

TEST_F(LifecycleTest, LoadSceneDuringAFrameWaitsForTheFrameEnd) {
  SceneManager::AddScene("Next", [](Scene&) { GameObject::Create("N")->AddComponent<Recorder>("n"); });
  auto* r = GameObject::Create("A")->AddComponent<Recorder>("a");
  // A load requested in the middle of a frame lets that frame finish, so a.LateUpdate still runs.
  // Then the old scene is torn down before the new one awakens, and N has no Start yet.
  r->onUpdate = [](Recorder&) { SceneManager::LoadScene("Next"); };
  Take();
  engine->Frame(0.01);
  EXPECT_EQ(Take(), (Events{"a.Start", "a.Update", "a.LateUpdate", "a.OnDisable", "a.OnDestroy", "n.Awake",
                            "n.OnEnable"}));
  EXPECT_EQ(SceneManager::GetActiveScene().name(), "Next");
}

TEST_F(LifecycleTest, AsyncLoadCompletesAtTheStartOfTheNextFrame) {
  SceneManager::AddScene("Next", [](Scene&) { GameObject::Create("N")->AddComponent<Recorder>("n"); });
  int loadedNotices = 0;
  // The comparison adds 1 for "Next" and 0 for any other scene.
  SceneManager::sceneLoaded().AddListener([&](Scene& s) { loadedNotices += s.name() == "Next"; });
  SceneManager::LoadSceneAsync("Next");
  EXPECT_EQ(GameObject::Find("N"), nullptr);
  engine->Frame(0.01);
  // Because the load completes before the frame's phases begin, N also gets Start, Update and
  // LateUpdate in the same frame.
  EXPECT_EQ(Take(), (Events{"n.Awake", "n.OnEnable", "n.Start", "n.Update", "n.LateUpdate"}));
  EXPECT_EQ(loadedNotices, 1);
}

TEST_F(LifecycleTest, UnknownSceneIsAnErrorAndKeepsTheCurrentScene) {
  LogCapture log;
  GameObject::Create("Stay");
  SceneManager::LoadScene("Nowhere");
  EXPECT_TRUE(log.Has(LogLevel::Error, "Scene 'Nowhere' is not registered"));
  // The unknown name must be rejected before the current scene is unloaded.
  EXPECT_NE(GameObject::Find("Stay"), nullptr);
}

class Receiver : public ComponentOf<Receiver> {
 public:
  std::vector<std::string> got;
  // Returning false marks the message as not handled, and SendMessageTo reports false when nobody
  // handles it.
  bool OnMessage(std::string_view message, const MessageArg& arg) override {
    if (message != "AdSuccessCallBack") return false;
    // The pointer form of any_cast gives null on a type mismatch instead of throwing, so an absent
    // or non-string argument is recorded as "?".
    const auto* text = std::any_cast<std::string>(&arg);
    got.push_back(text ? *text : "?");
    return true;
  }
};

TEST_F(LifecycleTest, SendMessageByObjectNameReachesItsComponents) {
  LogCapture log;
  auto* r = GameObject::Create("AndroidObj")->AddComponent<Receiver>();
  // The argument must be a std::string. A bare literal would be stored as const char* and the
  // receiver's cast would not match.
  EXPECT_TRUE(GameObject::SendMessageTo("AndroidObj", "AdSuccessCallBack", std::string("1")));
  EXPECT_EQ(r->got, (std::vector<std::string>{"1"}));
  EXPECT_FALSE(GameObject::SendMessageTo("AndroidObj", "Unknown"));
  EXPECT_TRUE(log.Has(LogLevel::Error, "SendMessage Unknown has no receiver!"));
  EXPECT_FALSE(GameObject::SendMessageTo("Nobody", "AdSuccessCallBack", std::string("1")));
  // One error for the unhandled message and one for the missing object; the successful send adds
  // none.
  EXPECT_EQ(log.Count(LogLevel::Error), 2u);
}

}  // namespace
}  // namespace engine::test
