#pragma once
// Per-frame work of nodes: scheduled update() calls and keyed timers. Owned by the director.
// Nodes register and unregister themselves; a node that dies or is cleaned up mid-frame is
// skipped, and one scheduled during a frame starts on the next.

#include <cstddef>
#include <vector>

namespace engine {

class Node;

class Scheduler {
public:
    void addUpdate(Node* node);
    void removeUpdate(Node* node);
    void addTimers(Node* node);
    void removeTimers(Node* node);

    // Runs update(dt) of every running, unpaused node, then their due timers.
    void tick(float dt);
    void clear();
    size_t updateCount() const;

private:
    static void add(std::vector<Node*>& list, Node* node, int& slot);
    static void remove(std::vector<Node*>& list, int& slot, bool& dirty);
    void compactUpdates();
    void compactTimers();
    static void runTimers(Node& node, float dt);

    std::vector<Node*> updates_;
    std::vector<Node*> timerNodes_;
    bool updatesDirty_ = false;
    bool timersDirty_ = false;
};

}  // namespace engine
