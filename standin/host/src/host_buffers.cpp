// Result buffers and text buffers handed out by the host.
#include "host_buffers.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "arx/ads.h"
#include "standin/host_resources.h"

namespace standin {
namespace {

int gLiveResultBuffers = 0;
int gLiveTextBuffers = 0;

bool isTextType(int type) { return type == RTSTR || type == RTDXF0; }

ACHAR* copyText(const ACHAR* text) {
    const std::basic_string_view<ACHAR> value =
        text == nullptr ? std::basic_string_view<ACHAR>() : std::basic_string_view<ACHAR>(text);
    auto* copy = new ACHAR[value.size() + 1];
    std::memcpy(copy, value.data(), value.size() * sizeof(ACHAR));
    copy[value.size()] = 0;
    return copy;
}

}  // namespace

ACHAR* newTextBuffer(const std::u16string& text) {
    ++gLiveTextBuffers;
    // Copied unit by unit straight into the buffer: a label's text can be tens of megabytes,
    // and the buffer is the one copy the caller needs.
    auto* copy = new ACHAR[text.size() + 1];
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;
    return copy;
}

int liveResultBuffers() { return gLiveResultBuffers; }
int liveTextBuffers() { return gLiveTextBuffers; }

}  // namespace standin

resbuf* acutBuildList(int type, ...) {
    std::va_list args;
    va_start(args, type);
    resbuf* head = nullptr;
    resbuf** tail = &head;
    bool ok = true;
    for (; type != 0; type = va_arg(args, int)) {
        auto* node = new resbuf{};
        ++standin::gLiveResultBuffers;
        node->restype = static_cast<short>(type);
        *tail = node;
        tail = &node->rbnext;
        if (standin::isTextType(type)) {
            node->resval.rstring = standin::copyText(va_arg(args, const ACHAR*));
        } else if (type == RTSHORT) {
            node->resval.rint = static_cast<short>(va_arg(args, int));
        } else if (type == RTLONG) {
            node->resval.rlong = va_arg(args, Adesk::Int32);
        } else if (type == RTREAL) {
            node->resval.rreal = va_arg(args, double);
        } else {
            // An unknown type code: its value's size is unknown, so nothing after it can be
            // read.
            node->restype = 0;
            ok = false;
            break;
        }
    }
    va_end(args);
    if (!ok) {
        acutRelRb(head);
        return nullptr;
    }
    return head;
}

int acutRelRb(resbuf* list) {
    while (list != nullptr) {
        resbuf* next = list->rbnext;
        if (standin::isTextType(list->restype)) delete[] list->resval.rstring;
        delete list;
        --standin::gLiveResultBuffers;
        list = next;
    }
    return RTNORM;
}

void acutDelBuffer(ACHAR*& buffer) {
    if (buffer == nullptr) return;
    delete[] buffer;
    --standin::gLiveTextBuffers;
    buffer = nullptr;
}
