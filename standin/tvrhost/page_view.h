// What the page shows of the host, read on the command thread: the output printed since the
// last look, the label that a drag shows, whether there are unsaved changes, and, when the
// drawing changed, its DXF bytes, the pick regions of its pickable labels and what the change
// added (the page draws only that when it shows the revision before). The page outlines the
// label whose region holds the cursor, the region a pick by point there tests.
#pragma once

#include <functional>
#include <string>

#include "dxf/drawing.h"
#include "page_channel.h"
#include "standin/session.h"

namespace tvrhost {

// A publisher for PageChannel over one drawing and its session, which must outlive it.
PageChannel::Publisher pagePublisher(const dxf::Drawing& drawing, const standin::Session& session,
                                     std::function<bool()> modified);

}  // namespace tvrhost
