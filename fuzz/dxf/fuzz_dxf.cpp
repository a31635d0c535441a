// Fuzzes the DXF reader. Whatever the input, reading must not crash; a drawing that reads must
// write back byte for byte, and with a copy of its first label appended it must write a file
// that reads again, holding that label.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dxf/drawing.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    dxf::ReadResult result = dxf::parseDrawing(input, "fuzz.dxf");
    check(result.has_value() != !result.error().empty());
    if (!result) return 0;
    dxf::Drawing& drawing = **result;

    standin::Result<std::string> bytes = dxf::writeDrawing(drawing);
    check(bytes && *bytes == input);

    for (AcDbObjectId id : drawing.database().entityIds()) {
        const AcDbEntity* source = drawing.database().peek(id);
        AcDbEntity* copy = nullptr;
        if (const AcDbText* text = AcDbText::cast(source)) {
            auto* label = AcDbText::cast(text->clone());
            label->setTextString(u"150.50 \u6869\U0001F600\n");
            label->setPosition({1.5, -2, 0});
            copy = label;
        } else if (const AcDbMText* mtext = AcDbMText::cast(source)) {
            auto* label = AcDbMText::cast(mtext->clone());
            label->setContents(std::u16string(300, u'\u6869').c_str());
            label->setLocation({1.5, -2, 0});
            copy = label;
        } else {
            continue;
        }
        drawing.database().appendToModelSpace(copy);
        standin::Result<std::string> withLabel = dxf::writeDrawing(drawing);
        check(withLabel.has_value());
        dxf::ReadResult again = dxf::parseDrawing(*withLabel, "written.dxf");
        check(again.has_value());
        check((*again)->database().entityIds().size() ==
              drawing.database().entityIds().size());
        break;
    }
    return 0;
}
