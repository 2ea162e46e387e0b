// Linked text frames: one text flowing through the frames of several bodies. The bodies of a
// chain share one cell, which lists them in flow order, and one holder, in whose engine their
// frames are linked. The cell is shared in the drawing stream as one object.
#pragma once

#include <cstddef>
#include <vector>

#include "model/ref_object.h"

namespace crv {

class CTextBody;

class TextChain final : public CRefObject {
 public:
  TextChain() = default;
  TextChain(const TextChain&) = delete;
  TextChain& operator=(const TextChain&) = delete;
  // Every body still listed is told that it is linked no more.
  ~TextChain() override;

  // A cell is shared, never copied.
  RefPtr<CRefObject> Clone() const override { return const_cast<TextChain*>(this); }

  // The bodies in flow order, not counted: each body counts the cell instead.
  const std::vector<CTextBody*>& bodies() const { return bodies_; }
  bool Contains(const CTextBody* body) const;
  // Lists `body` at the tail and makes it point at this cell.
  void Append(CTextBody& body);
  // Takes `body` out of the list; its own pointer to the cell stays for the caller to clear.
  void Remove(const CTextBody* body);
  // Takes a body that is being destroyed out of its chain, with its engine frame: the holder the
  // other bodies share stays, and they keep the formats the text still uses.
  static void ReleaseBody(CTextBody& body);

 private:
  std::vector<CTextBody*> bodies_;
};

}  // namespace crv
