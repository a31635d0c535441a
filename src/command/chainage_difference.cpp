#include "command/chainage_difference.h"

#include <algorithm>
#include <new>
#include <string_view>

#include "command/difference_text.h"
#include "command/numeric_text.h"
#include "command/text_entity.h"
#include "host/host.h"
#include "jig/text_jig.h"

namespace tvr {
namespace {

constexpr const ACHAR* kFirstTextEmpty = ACRX_T("\r\n选择的第一个文字为空:");
constexpr const ACHAR* kFirstTextNoNumber = ACRX_T("\r\n选择的第一个文字无法提取有效数字:");
constexpr const ACHAR* kSecondTextInvalid = ACRX_T("\r\n选择的第二个文字不合理:");
constexpr const ACHAR* kResultNotCreated = ACRX_T("\r\n创建结果失败");

// The messages go to acutPrintf as its format, so they must hold no conversion.
constexpr bool holdsNoConversion(std::basic_string_view<ACHAR> message) {
    return message.find(ACRX_T('%')) == std::basic_string_view<ACHAR>::npos;
}
static_assert(holdsNoConversion(kFirstTextEmpty) && holdsNoConversion(kFirstTextNoNumber) &&
              holdsNoConversion(kSecondTextInvalid) && holdsNoConversion(kResultNotCreated));

void runOnce() {
    AcDbObjectId firstId;
    if (pickTextEntity(firstId, kFirstLabelPick) == 0) return;
    Text firstText = readEntityText(firstId);
    if (firstText.empty()) {
        acutPrintf(kFirstTextEmpty);
        return;
    }
    const int firstDecimals = extractNumericText(firstText);
    if (firstDecimals < 0) {
        acutPrintf(kFirstTextNoNumber);
        return;
    }

    AcDbObjectId secondId;
    if (pickTextEntity(secondId, kSecondLabelPick) == 0) return;
    Text secondText = readEntityText(secondId);
    if (secondText.empty()) {
        acutPrintf(kSecondTextInvalid);
        return;
    }
    const int secondDecimals = extractNumericText(secondText);
    if (secondDecimals < 0) {
        acutPrintf(kSecondTextInvalid);
        return;
    }

    const int decimals = std::max(firstDecimals, secondDecimals);
    const Text result = differenceText(firstText, secondText, decimals);
    std::unique_ptr<AcDbEntity> label = makeResultText(firstId, result);
    if (label == nullptr) {
        acutPrintf(kResultNotCreated);
        return;
    }
    GTextJig jig;
    jig.setEntity(label.release());
    jig.startDrag();
}

}  // namespace

void runChainageDifference() {
    // The host calls the command through a plain function pointer: running out of memory
    // ends the run here instead of unwinding into the host. Every resource of the run is
    // scope-bound, so nothing is left open or half-made.
    try {
        runOnce();
    } catch (const std::bad_alloc&) {
        return;
    }
}

}  // namespace tvr
