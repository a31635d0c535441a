// What the page shows of the host, read on the command thread: the output printed since the
// last look, the label that a drag shows, whether there are unsaved changes and steps to undo or
// redo, and, when the drawing changed, its DXF bytes, the pick regions of its pickable labels and
// what the change did: the labels it shows anew (placed, or brought back by a redo) and those it
// no longer shows (undone), so that a page showing the revision before draws or hides only
// those. The page outlines the label whose region holds the cursor, the region a pick by point
// there tests.
#pragma once

#include <functional>
#include <string>
#include <utility>

#include "dxf/drawing.h"
#include "page_channel.h"
#include "standin/session.h"

namespace tvrhost {

// A publisher for PageChannel over one drawing and its session, which must outlive it.
// `undoable` says whether there is a step to undo and one to redo. The output it publishes starts
// at `printed` in the session's transcript: what the publisher of an earlier drawing published.
PageChannel::Publisher pagePublisher(const dxf::Drawing& drawing, const standin::Session& session,
                                     std::function<bool()> modified,
                                     std::function<std::pair<bool, bool>()> undoable,
                                     std::size_t printed = 0);

// Writes the drawing as DXF bytes for PageChannel::setCopier: pieces that view the drawing's own
// bytes, which leave memory again as they are sent.
std::function<standin::Result<DrawingBytes>()> drawingCopier(const dxf::Drawing& drawing);

}  // namespace tvrhost
