// Holds a text buffer that the host handed out (AcDbText::textString, AcDbMText::contents)
// and frees it with acutDelBuffer when the scope ends, also when copying its text throws.
#pragma once

#include "host/host.h"

namespace tvr {

// Copying is deleted: two holders would free one buffer twice.
class HostBuffer {
  public:
    explicit HostBuffer(ACHAR* buffer) : buffer_(buffer) {}
    ~HostBuffer() { free(); }
    HostBuffer(const HostBuffer&) = delete;
    HostBuffer& operator=(const HostBuffer&) = delete;

    // The text, or the empty text when the host gave no buffer.
    const ACHAR* text() const { return buffer_ != nullptr ? buffer_ : ACRX_T(""); }

    // Frees the buffer now, once its text is copied; the text is then empty.
    void free() {
        if (buffer_ != nullptr) acutDelBuffer(buffer_);
        buffer_ = nullptr;
    }

  private:
    ACHAR* buffer_;
};

}  // namespace tvr
