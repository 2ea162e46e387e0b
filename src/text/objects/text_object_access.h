// The drawing object that owns a text body, as the drawing and the frame shapes see it: its
// transform is the text's placement in the world.
#pragma once

namespace crv {

class CDrawingObject;
class CTextBlock;
class CTextBody;
struct TextFrame;
class CObjectTransform;

// Not counted; null for a body without owner.
CDrawingObject* OwnerObject(const CTextBody* body);
const CObjectTransform* OwnerTransform(const CTextBody* body);
// The body of the holder's chain that shows `frame`, else the holder's own body.
CTextBody* FrameBody(const CTextBlock& holder, const TextFrame* frame);

}  // namespace crv
