#include "command/text_entity.h"

#include <cstddef>
#include <string>

#include "host/host_buffer.h"
#include "host/host_text.h"
#include "host/selection.h"
#include "mtext/label_display.h"

namespace tvr {
namespace {

// Pick prompt first, remove prompt second, as the host's selection takes them.
constexpr const ACHAR* kFirstLabelPrompts[2] = {ACRX_T("\n选择第一个桩号:"),
                                                ACRX_T("\n移除第一个桩号:")};
constexpr const ACHAR* kSecondLabelPrompts[2] = {ACRX_T("选择第二个桩号:"),
                                                 ACRX_T("移除第二个桩号:")};

// Takes over the host's clone when it is a T, and sets its text with setText.
template <class T, class SetText>
std::unique_ptr<AcDbEntity> cloneAs(const T* source, const Text& newText, SetText setText) {
    std::unique_ptr<AcRxObject> made(source->clone());
    T* copy = T::cast(made.get());
    if (copy == nullptr) return nullptr;
    (copy->*setText)(hostText(newText).c_str());
    return std::unique_ptr<AcDbEntity>(T::cast(made.release()));
}

}  // namespace

int pickTextEntity(AcDbObjectId& id, int mode) {
    const FilterList filter(acutBuildList(RTDXF0, ACRX_T("TEXT,MTEXT"), 0));
    // Without its filter the pick would accept any entity; no list, no pick.
    if (filter.get() == nullptr) return 0;
    const ACHAR* const* prompts =
        mode == kSecondLabelPick ? kSecondLabelPrompts : kFirstLabelPrompts;
    ads_name picked = {0, 0};
    if (acedSSGet(ACRX_T(":S:$"), prompts, nullptr, filter.get(), picked) != RTNORM) return 0;
    const SelectionSet set(picked);

    Adesk::Int32 length = 0;
    acedSSLength(set.get(), &length);
    if (length <= 0) return 0;
    // Only the first member counts when the pick gave several. A member whose id cannot be
    // had gives the null id, which the later open refuses.
    ads_name member = {0, 0};
    acedSSName(set.get(), 0, member);
    AcDbObjectId first;
    acdbGetObjectId(first, member);
    id = first;
    return 1;
}

Text readEntityText(AcDbObjectId id) {
    const AcDbObjectPointer<AcDbEntity> entity(id, AcDb::kForRead);
    if (entity.openStatus() != Acad::eOk) return {};
    return textOfEntity(entity.object());
}

Text textOfEntity(const AcDbEntity* entity) {
    if (const AcDbText* text = AcDbText::cast(entity)) {
        const HostBuffer string(text->textString());
        return textFromHost(string.text());
    }
    if (const AcDbMText* mtext = AcDbMText::cast(entity)) {
        // The raw contents, format codes included; the host's buffer is freed as soon as they
        // are copied.
        HostBuffer contents(mtext->contents());
        const std::size_t units = std::char_traits<ACHAR>::length(contents.text());
        return labelDisplayText(units, [&contents](auto& out) {
            copyFromHost(contents.text(), out);
            contents.free();
        });
    }
    return {};
}

std::unique_ptr<AcDbEntity> makeResultText(AcDbObjectId id, const Text& resultText) {
    const AcDbObjectPointer<AcDbEntity> source(id, AcDb::kForRead);
    if (source.openStatus() != Acad::eOk) return nullptr;
    return cloneWithText(source.object(), resultText);
}

std::unique_ptr<AcDbEntity> cloneWithText(const AcDbEntity* entity, const Text& newText) {
    if (const AcDbText* text = AcDbText::cast(entity)) {
        return cloneAs(text, newText, &AcDbText::setTextString);
    }
    if (const AcDbMText* mtext = AcDbMText::cast(entity)) {
        return cloneAs(mtext, newText, &AcDbMText::setContents);
    }
    return nullptr;
}

}  // namespace tvr
