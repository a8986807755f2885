/*
 * Posts named notifications through the shared centre and checks who hears them and in what order,
 * above all when a callback changes the observer list or destroys a node in mid-post. Delivery is
 * synchronous, so the results are checked right after the post, without running a frame. The
 * fixture empties the centre around each test, which lets the observer counts be exact.
 */
#include <gtest/gtest.h>

#include "engine/backend/headless/HeadlessHarness.h"
#include "engine/core/NotificationCenter.h"
#include "engine/core/Scene.h"
#include "support/TestNodes.h"

using namespace engine;

namespace {

// Observers left by another test would distort the counts, and their callbacks hold references to
// locals of a finished test. Clearing at both ends prevents later posts from reaching them.
struct Fixture {
    HeadlessHarness h;
    NotificationCenter& center = NotificationCenter::getInstance();
    Fixture() { center.removeEverything(); }
    ~Fixture() { center.removeEverything(); }
};

TEST(Notifications, ObserversHearTheirNameWithTheObject) {
    Fixture f;
    auto a = Node::create();
    auto b = Node::create();
    std::vector<std::string> heard;
    // Comparing addresses shows that the very object given to the post arrives, not merely some
    // node.
    f.center.addObserver(a, "GO", [&](Ref* obj) { heard.push_back(obj == b.get() ? "a:b" : "a:?"); });
    f.center.addObserver(a, "GO", [&](Ref*) { heard.push_back("duplicate"); });  // same pair: ignored
    f.center.addObserver(b, "STOP", [&](Ref*) { heard.push_back("b"); });
    f.center.postNotification("GO", b);
    EXPECT_EQ(heard, (std::vector<std::string>{"a:b"}));
    EXPECT_EQ(f.h.notifications(), (std::vector<std::string>{"GO"}));
}

TEST(Notifications, AnObserverMayRemoveItselfAndOthersDuringAPost) {
    Fixture f;
    auto a = Node::create();
    auto b = Node::create();
    auto c = Node::create();
    std::vector<std::string> heard;
    f.center.addObserver(a, "X", [&](Ref*) {
        heard.push_back("a");
        // The next line still uses this callback's captures after its registration is gone, so the
        // centre must keep the callback alive until it returns.
        f.center.removeObserver(a, "X");
        f.center.removeAllObservers(b);
    });
    f.center.addObserver(b, "X", [&](Ref*) { heard.push_back("b"); });
    f.center.addObserver(c, "X", [&](Ref*) { heard.push_back("c"); });
    // In the first post a removes itself and b, so b is skipped although its turn had not yet
    // come, and c still hears. The second post finds c alone, which gives a, c, c.
    f.center.postNotification("X");
    f.center.postNotification("X");
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "c", "c"}));
    EXPECT_EQ(f.center.observerCount(), 1u);
}

TEST(Notifications, ObserversAddedDuringAPostHearOnlyLaterPosts) {
    Fixture f;
    auto a = Node::create();
    auto b = Node::create();
    int bHeard = 0;
    f.center.addObserver(a, "X", [&](Ref*) { f.center.addObserver(b, "X", [&](Ref*) { ++bHeard; }); });
    f.center.postNotification("X");
    EXPECT_EQ(bHeard, 0);
    // The callback of a runs again, but the pair b and "X" is already registered, so b hears this
    // post once, not twice.
    f.center.postNotification("X");
    EXPECT_EQ(bHeard, 1);
}

TEST(Notifications, AnObserverNodeMayDestroyItselfInItsCallback) {
    Fixture f;
    auto scene = Scene::create();
    f.h.director().runWithScene(scene);
    int destroyed = 0;
    int laterHeard = 0;
    {
        auto node = testing_nodes::CountedNode::create(&destroyed);
        scene->addChild(node);
        Node* raw = node.get();
        // The callback captures a raw pointer: an owning one would keep the node alive and it
        // could never be destroyed here. After this block the scene is its only owner.
        f.center.addObserver(raw, "GAME_OVER", [raw](Ref*) { raw->removeFromParent(); });
    }
    auto later = Node::create();
    f.center.addObserver(later, "GAME_OVER", [&](Ref*) { ++laterHeard; });
    // The first observer dies during this post, and delivery must still go on to later.
    f.center.postNotification("GAME_OVER");
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(laterHeard, 1);
    EXPECT_EQ(f.center.observerCount(), 1u);  // the destroyed node was forgotten
}

TEST(Notifications, NestedPostsAreDeliveredInline) {
    Fixture f;
    auto a = Node::create();
    std::vector<std::string> heard;
    f.center.addObserver(a, "OUTER", [&](Ref*) {
        heard.push_back("outer");
        // The inner post runs to its end before this call returns, so "inner" falls between the
        // two outer entries; a queue would put it last.
        f.center.postNotification("INNER");
        heard.push_back("outer-end");
    });
    f.center.addObserver(a, "INNER", [&](Ref*) { heard.push_back("inner"); });
    f.center.postNotification("OUTER");
    EXPECT_EQ(heard, (std::vector<std::string>{"outer", "inner", "outer-end"}));
    EXPECT_EQ(f.h.notificationCount("INNER"), 1u);
}

}  // namespace
