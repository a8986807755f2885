/*
 * Supplies the nodes these tests observe the engine with: one that draws a quad, one that reports
 * its destruction and one that logs touch events. Their static create functions return owning
 * references to ready-made nodes. Counters and logs are passed in as raw pointers and stay the
 * property of the test, so they must outlive the nodes that write to them.
 */
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Layer.h"
#include "engine/core/Node.h"
#include "engine/render/DrawList.h"

namespace testing_nodes {

// A leaf that draws one solid quad over its content rectangle and can carry a debug text.
class QuadNode : public engine::Node {
public:
    // The anchor is centred, so a position given to the node is the middle of its quad.
    static engine::RefPtr<QuadNode> create(engine::Size size = {10, 10}, std::string text = {}) {
        engine::RefPtr<QuadNode> node(new QuadNode());
        node->setContentSize(size);
        node->setAnchorPoint({0.5f, 0.5f});
        node->m_text = std::move(text);
        return node;
    }
    // Maps the four content corners to world space, going round from the origin: (0, 0), then
    // right, up and back left. Neighbouring vertices therefore share an edge.
    void draw(engine::DrawList& list, const engine::AffineTransform& world) override {
        const engine::Color3B c = displayedColor();
        engine::DrawQuad quad;
        const engine::Size s = contentSize();
        quad.vertices[0].position = world.apply({0, 0});
        quad.vertices[1].position = world.apply({s.width, 0});
        quad.vertices[2].position = world.apply({s.width, s.height});
        quad.vertices[3].position = world.apply({0, s.height});
        // Takes the displayed values, which include what parents cascade down, rather than the
        // node's own colour and opacity.
        quad.color = {c.r, c.g, c.b, displayedOpacity()};
        // Ties the quad to its node, so that drawing can be counted per node.
        quad.node = this;
        list.addQuad(quad, m_text);
    }

private:
    std::string m_text;
};

// Counts destructions through a shared counter (lifetime checks).
class CountedNode : public engine::Node {
public:
    // A null counter is allowed; the node then dies without being counted.
    static engine::RefPtr<CountedNode> create(int* destroyed) {
        engine::RefPtr<CountedNode> node(new CountedNode());
        node->m_destroyed = destroyed;
        return node;
    }
    ~CountedNode() override {
        if (m_destroyed)
            ++*m_destroyed;
    }

private:
    int* m_destroyed = nullptr;
};

// A touch layer whose handlers log "<name>:<event>" and run optional hooks.
class RecordingLayer : public engine::Layer {
public:
    // Passes mode, priority and swallowing to the layer and keeps claims for its own answer.
    // Touches are enabled last, when the other settings are in place.
    static engine::RefPtr<RecordingLayer> create(std::vector<std::string>* log, std::string name,
                                                 int priority, bool swallows, bool claims,
                                                 engine::TouchMode mode = engine::TouchMode::OneByOne) {
        engine::RefPtr<RecordingLayer> layer(new RecordingLayer());
        layer->m_log = log;
        layer->m_name = std::move(name);
        layer->m_claims = claims;
        layer->setTouchMode(mode);
        layer->setTouchPriority(priority);
        layer->setSwallowsTouches(swallows);
        layer->setTouchEnabled(true);
        return layer;
    }
    // Logs and stores the location before calling the hook, so the hook finds both up to date. The
    // hook cannot alter the answer, which is fixed by m_claims.
    bool onTouchBegan(engine::Touch* touch) override {
        record("began");
        lastLocation = touch->location;
        if (onBegan)
            onBegan(touch);
        return m_claims;
    }
    void onTouchMoved(engine::Touch*) override { record("moved"); }
    void onTouchEnded(engine::Touch*) override {
        record("ended");
        if (onEnded)
            onEnded();
    }
    void onTouchCancelled(engine::Touch*) override { record("cancelled"); }
    // Logs one entry for the whole set with its size, so two touches of layer "a" give
    // "a:began*2".
    void onTouchesBegan(const engine::TouchSet& touches) override {
        record("began*" + std::to_string(touches.size()));
    }
    void onTouchesEnded(const engine::TouchSet& touches) override {
        record("ended*" + std::to_string(touches.size()));
    }
    void keyBackClicked() override { record("back"); }

    // Both hooks start empty and are tested before each call, so a test sets just the ones it
    // needs.
    std::function<void(engine::Touch*)> onBegan;
    std::function<void()> onEnded;
    // Written when a touch begins and left alone by moves, so it holds the starting point of the
    // latest touch.
    engine::Vec2 lastLocation;

private:
    // Without a log the event is dropped, which lets a layer be used for its hooks alone.
    void record(const std::string& event) {
        if (m_log)
            m_log->push_back(m_name + ":" + event);
    }
    std::vector<std::string>* m_log = nullptr;
    std::string m_name;
    bool m_claims = true;
};

}  // namespace testing_nodes
