#pragma once
// Steps the actions of every node that has some, once per frame. Owned by the director.
// The actions live in their node; this keeps the list of nodes to visit.

#include <cstddef>
#include <vector>

namespace engine {

class Node;

class ActionManager {
public:
    void addTarget(Node* node);
    void removeTarget(Node* node);

    // Steps every action of every running, unpaused node; finished actions are stopped and
    // dropped.
    void tick(float dt);
    void clear();
    size_t targetCount() const;

private:
    void compact();

    std::vector<Node*> targets_;
    bool dirty_ = false;
};

}  // namespace engine
