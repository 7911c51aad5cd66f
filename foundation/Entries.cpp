/*
 * Keeps the process-wide tree of named nodes, each owning its value and a copy of its key and
 * holding two listener lists. Nodes are found or created by key under a parent. A change marks the
 * node and sets the visit bit on its active ancestors, and NotifyChanged calls the immediate
 * listeners up that chain. Deferred listeners run only in Propagate, a walk from the root that
 * enters only visited or mark-flipped subtrees and clears those bits behind it. The suspend count
 * starts at 1, so nothing propagates until StartTree sets it to 0; FinishTree raises it again.
 */
#include "foundation/Entries.h"

#include <cstring>

aClNode::aClNode(aClNode* parent_, aStrd key_)
    : parent(parent_), next(nullptr), prev(nullptr), firstChild(nullptr), value(nullptr) {
  // Keys often come from texts that do not last (the ring, a form being built): keep a copy.
  char* copy = key_.NewCString();
  key = aHashString(aStrd(copy, key_.length));
  if (!parent) return;
  aClNode* first = parent->firstChild;
  // The prev links form a ring through the first child: a lone child is its own prev, and each new
  // last child becomes the first child's prev.
  if (!first) {
    parent->firstChild = this;
    prev = this;
  } else {
    aClNode* last = first->prev;
    last->next = this;
    prev = last;
    first->prev = this;
  }
}

aClNode::~aClNode() {
  while (firstChild) delete firstChild;
  if (parent) {
    if (parent->firstChild == this) {
      parent->firstChild = next;
    } else {
      prev->next = next;
    }
    // Example: with children A, B, C, deleting C sets B.next to null, then A.prev to B, the new
    // last child.
    if (next) {
      next->prev = prev;
    } else if (parent->firstChild) {
      parent->firstChild->prev = prev;
    }
  }
  delete value;
  delete[] key.text.data;
}

aClEntry::aClEntry(aStrd key, aClValue* value, aFlags flags)
    : node(FindOrCreateChild(RootNode(), key)) {
  SetValue(node, value, flags);
}

// A child of an entry that has no node would land at the root of the tree, where nobody looks for
// it: such an entry has no node either.
static aClNode* ChildOf(const aClEntry& parent, aStrd key) {
  return parent.node ? FindOrCreateChild(parent.node, key) : nullptr;
}

aClEntry::aClEntry(const aClEntry& parent, aStrd key) : node(ChildOf(parent, key)) {}

aClEntry::aClEntry(const aClEntry& parent, aStrd key, aClValue* value, aFlags flags)
    : node(ChildOf(parent, key)) {
  SetValue(node, value, flags);
}

aClEntry::aClEntry(const aClEntry& parent, aStrd key, aStrd defaultText, aFlags flags)
    : node(ChildOf(parent, key)) {
  SetValue(node, new aClString(defaultText), flags);
}

aClEntry::aClEntry(const aClEntry& parent, aStrd key, const int* items, int32_t count, aFlags flags)
    : node(ChildOf(parent, key)) {
  aClArray* a = new aClArray;
  if (items && count > 0) a->items.Insert(0, items, count);
  SetValue(node, a, flags);
}

aClRoot::aClRoot() : suspendCount(1), started(false) {
  // Visit is set so the first Propagate, run by StartTree, walks into the root's children.
  aClNode* root = new aClNode(nullptr, aStrd());
  root->flags.Set(kNodeActive);
  root->flags.Set(kNodeVisit);
  rootEntry.node = root;
}

aClRoot& aClRoot::Get() {
  static aClRoot* root = nullptr;
  if (!root) {
    root = new aClRoot;
    // "Script" is made once the root exists, since making a child looks the root up.
    root->scriptEntry.node = FindOrCreateChild(root->rootEntry.node, "Script");
    SetValue(root->scriptEntry.node, new aClString, aFlags());
  }
  return *root;
}

aClNode* RootNode() { return aClRoot::Get().rootEntry.node; }

aClNode* FindChild(aClNode* parent, aStrd key) {
  if (!parent) return nullptr;
  uint32_t h = aHashString::Hash(key);
  for (aClNode* c = parent->firstChild; c; c = c->next)
    if (c->key.SameKey(key, h)) return c;
  return nullptr;
}

aClNode* FindOrCreateChild(aClNode* parent, aStrd key) {
  if (!parent) parent = RootNode();
  if (aClNode* found = FindChild(parent, key)) return found;
  aClNode* node = new aClNode(parent, key);
  MarkChanged(node);
  return node;
}

void SetValue(aClNode* node, aClValue* value, aFlags flags) {
  // With no node to own it, the value is destroyed here.
  if (!node) {
    delete value;
    return;
  }
  aClValue* old = node->value;
  // The check keeps a value set again on its own node from being deleted.
  if (old && old != value) {
    if (value) value->Assign(old);
    delete old;
  }
  node->value = value;
  node->flags = flags;
}

void SetEntryText(aClNode* node, aStrd text) {
  if (!node) return;
  if (node->value) node->value->SetText(text);
  MarkChanged(node);
}

void MarkChanged(aClNode* node) {
  if (!node) return;
  node->flags.Set(kNodeChanged);
  if (!node->flags.Test(kNodeActive)) return;
  // The walk stops at the first ancestor that is already marked, so repeated changes under one
  // branch cost little.
  for (aClNode* a = node->parent; a && !a->flags.Test(kNodeVisit); a = a->parent)
    a->flags.Set(kNodeVisit);
}

void NotifyChanged(aClNode* node) {
  if (!node) return;
  aClRoot& root = aClRoot::Get();
  // Script listeners hear only outermost notifications after StartTree; raising the count keeps
  // notifications made by listeners from reaching them or propagating again.
  if (root.suspendCount == 0) root.scriptEntry.node->listeners.Call(node);
  root.suspendCount++;
  node->listeners.Call(node);
  if (node->flags.Test(kNodeActive))
    for (aClNode* a = node->parent; a; a = a->parent) a->listeners.Call(node);
  root.suspendCount--;
  if (root.suspendCount == 0 && node->flags.Test(kNodeActive)) Propagate(root.rootEntry.node, 0);
}

void CallHook(aClNode* node, aStrd text) {
  SetEntryText(node, text);
  NotifyChanged(node);
}

void Propagate(aClNode* node, int mark) {
  // An inactive node keeps its bits and its subtree is not walked.
  if (!node || !node->flags.Test(kNodeActive)) return;
  // Example: a kNodeMarks node whose stored mark was clear gets mark 1 and is flipped, so its
  // deferred listeners run and every child is walked with mark 1 even without Visit.
  if (node->flags.Test(kNodeMarks)) mark = 1;
  bool flipped = (mark != 0) != node->flags.Test(kNodeMark);
  if (flipped)
    node->flags.Set(kNodeFlipped);
  else
    node->flags.Clear(kNodeFlipped);
  if (mark)
    node->flags.Set(kNodeMark);
  else
    node->flags.Clear(kNodeMark);
  if (node->flags.Test(kNodeChanged) || node->flags.Test(kNodeFlipped))
    node->deferredListeners.Call(node);
  if (node->flags.Test(kNodeVisit) || node->flags.Test(kNodeFlipped))
    for (aClNode* c = node->firstChild; c; c = c->next) Propagate(c, mark);
  node->flags.Clear(kNodeChanged);
  node->flags.Clear(kNodeFlipped);
  node->flags.Clear(kNodeVisit);
}

void ClearNode(aClNode* node) {
  if (!node) return;
  node->listeners.Clear();
  node->deferredListeners.Clear();
  // Clearing the flags also clears Active, so the node leaves marking and propagation.
  node->flags = aFlags();
}

void StartTree() {
  aClRoot& root = aClRoot::Get();
  if (root.started) return;
  // Start callbacks run while still suspended; their changes are all delivered by the one
  // propagation that follows.
  root.startList.Call(nullptr);
  root.suspendCount = 0;
  Propagate(root.rootEntry.node, 0);
  root.startList.Clear();
  root.started = true;
}

void FinishTree() {
  aClRoot& root = aClRoot::Get();
  if (!root.started) return;
  root.finishList.Call(nullptr);
  root.finishList.Clear();
  // With the count above 0 again, notifications no longer reach script listeners or propagate.
  root.suspendCount++;
  root.started = false;
}
