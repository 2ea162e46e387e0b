/*
 * Keeps the current node and its transform together with stacks of saved ones, so that a walk can
 * go into a group and come back. Entering a node overwrites both, so the state must be pushed
 * first if it is wanted again. Lookups of inherited attributes go from the current node outwards
 * through the saved ones.
 */
#include "scene3d/render/render_state.h"

#include "scene3d/graph/node3d.h"

namespace crv {

void InitRenderState(CNode3D& root, RenderState3D& state) {
  state.nodeStack.clear();
  state.transformStack.clear();
  state.currentTransform = root.transform();
  state.currentNode = RefPtr<CNode3D>(&root);
}

void PushRenderState(RenderState3D& state) {
  state.nodeStack.push_back(state.currentNode);
  state.transformStack.push_back(state.currentTransform);
}

void PopRenderState(RenderState3D& state) {
  // Both stacks are tested so that a surplus pop leaves the current node and transform as they
  // are.
  if (state.nodeStack.empty() || state.transformStack.empty()) return;
  state.currentNode = std::move(state.nodeStack.back());
  state.nodeStack.pop_back();
  state.currentTransform = state.transformStack.back();
  state.transformStack.pop_back();
}

void EnterNode(CNode3D& node, RenderState3D& state) {
  state.currentNode = RefPtr<CNode3D>(&node);
  ApplyTransform(node.transform(), state);
}

void ApplyTransform(const Transform3D& transform, RenderState3D& state) {
  // The copy is needed because the result is written over the very transform that is read.
  const Transform3D previous = state.currentTransform;
  ComposeTransform(transform, previous, state.currentTransform);
}

void FreeRenderState(RenderState3D& state) {
  while (!state.nodeStack.empty()) PopRenderState(state);
  state.currentNode = nullptr;
  state.currentTransform = kIdentityTransform3D;
}

const Transform3D& CurrentTransform(const RenderState3D& state) { return state.currentTransform; }

namespace {

template <class Get>
auto Nearest(const RenderState3D& state, Get get) -> decltype(get(*state.currentNode)) {
  if (state.currentNode) {
    if (auto* found = get(*state.currentNode)) return found;
  }
  // Read from the top of the stack down, so the innermost group wins; empty entries are passed
  // over.
  for (auto saved = state.nodeStack.rbegin(); saved != state.nodeStack.rend(); ++saved) {
    if (!*saved) continue;
    if (auto* found = get(**saved)) return found;
  }
  return nullptr;
}

}  // namespace

CAppearance3D* CurrentAppearance(const RenderState3D& state) {
  return Nearest(state, [](const CNode3D& node) { return node.appearance().get(); });
}

CObject3D* CurrentExtra(const RenderState3D& state) {
  return Nearest(state, [](const CNode3D& node) { return node.GetExtra().get(); });
}

}  // namespace crv
