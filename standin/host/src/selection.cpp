// Selection sets: acedSSGet asks the session's user for one pick and keeps the members until
// acedSSFree. Sets and entity names are plain numbers in ads_name; a name that the stand-in
// did not hand out is refused, never followed.
#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "arx/ads.h"
#include "db_stub.h"
#include "standin/label_extents.h"
#include "standin/feedback.h"
#include "standin/host_resources.h"
#include "standin/inspect.h"
#include "standin/host_text.h"
#include "standin/session.h"
#include "standin/text.h"
#include "standin/utf.h"

namespace standin {
namespace {

// Marks the second word of an entity name made by acedSSName.
constexpr Adesk::IntPtr kEntityNameTag = 0x54565245;

std::map<Adesk::IntPtr, std::vector<AcDbObjectId>>& selectionSets() {
    static std::map<Adesk::IntPtr, std::vector<AcDbObjectId>> sets;
    return sets;
}

Adesk::IntPtr gNextSet = 1;

std::u16string upper(std::u16string_view text) {
    std::u16string out(text);
    std::transform(out.begin(), out.end(), out.begin(), standin::asciiUpper<char16_t>);
    return out;
}

// The type name that a filter compares: TEXT and MTEXT for labels (subclasses included), the
// DXF name for every other entity.
std::u16string typeName(const AcDbEntity& entity) {
    if (AcDbMText::cast(&entity) != nullptr) return u"MTEXT";
    if (AcDbText::cast(&entity) != nullptr) return u"TEXT";
    return upper(standin::dxfName(entity));
}

// True when every entity-type entry of the filter names the entity's type in its
// comma-separated list ("*" matches any). Entries of other types do not restrict.
bool passesFilter(const AcDbEntity& entity, const resbuf* filter) {
    std::u16string type = typeName(entity);
    for (const resbuf* rb = filter; rb != nullptr; rb = rb->rbnext) {
        if (rb->restype != RTDXF0 || rb->resval.rstring == nullptr) continue;
        std::u16string list = upper(standin::fromHost(rb->resval.rstring));
        bool found = false;
        std::size_t start = 0;
        while (start <= list.size() && !found) {
            std::size_t end = std::min(list.find(u',', start), list.size());
            std::u16string_view item(list.data() + start, end - start);
            while (!item.empty() && item.front() == u' ') item.remove_prefix(1);
            while (!item.empty() && item.back() == u' ') item.remove_suffix(1);
            found = item == type || item == u"*";
            start = end + 1;
        }
        if (!found) return false;
    }
    return true;
}

const AcDbEntity* selectable(const AcDbDatabase& database, AcDbObjectId id, const resbuf* filter) {
    const AcDbEntity* entity = database.peek(id);
    if (entity == nullptr || id.isErased() || !passesFilter(*entity, filter)) return nullptr;
    return entity;
}

std::vector<AcDbObjectId> pickByHandles(const AcDbDatabase& database, const InputEvent& event,
                                        const resbuf* filter) {
    std::vector<AcDbObjectId> members;
    for (AcDbHandle handle : event.handles) {
        AcDbObjectId id = database.idOf(handle);
        if (selectable(database, id, filter) == nullptr) continue;
        if (std::find(members.begin(), members.end(), id) == members.end()) members.push_back(id);
    }
    return members;
}

// Only model-space labels have an outline that the user can point at. A pick tests every label,
// and a large drawing's labels are not kept built for it (peekPassing).
std::optional<LabelOutline> pickableOutline(const AcDbDatabase& database, AcDbObjectId id,
                                            const resbuf* filter) {
    std::optional<LabelOutline> outline;
    if (id.isErased()) return outline;
    database.peekPassing(id, [&](const AcDbEntity* entity) {
        if (entity != nullptr && passesFilter(*entity, filter) && standin::inModelSpace(*entity)) {
            outline = labelOutline(*entity);
        }
    });
    return outline;
}

std::vector<AcDbObjectId> pickAtPoint(const AcDbDatabase& database, const AcGePoint3d& point,
                                      const resbuf* filter) {
    std::vector<AcDbObjectId> members;
    std::vector<AcDbObjectId> ids = database.entityIds();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        auto outline = pickableOutline(database, *it, filter);
        if (outline && outlineHolds(*outline, point)) members.push_back(*it);
    }
    return members;
}

std::vector<AcDbObjectId> pickInWindow(const AcDbDatabase& database, const InputEvent& event,
                                       const resbuf* filter) {
    std::vector<AcDbObjectId> members;
    for (AcDbObjectId id : database.entityIds()) {
        auto outline = pickableOutline(database, id, filter);
        if (outline && outlineInside(*outline, event.point, event.corner)) members.push_back(id);
    }
    return members;
}

std::string notALabel(const std::string& type) {
    bool vowel = !type.empty() && std::string_view("AEIOU").find(type[0]) != std::string::npos;
    return std::string(vowel ? "that is an " : "that is a ") + type + ", not a label";
}

// Why a handle selected nothing, in the user's words. An entity that the drawing keeps
// outside the database is never a label.
std::string whyNotPicked(const AcDbDatabase& database, AcDbHandle handle, const resbuf* filter) {
    std::string name = handleText(handle.value());
    AcDbObjectId id = database.idOf(handle);
    const AcDbEntity* entity = database.peek(id);
    if (entity == nullptr && !id.isNull()) {
        return "the entity with handle " + name +
               " can no longer be read: its file was changed by another program";
    }
    if (entity == nullptr) {
        std::string outside = database.outsideEntityType(handle);
        std::transform(outside.begin(), outside.end(), outside.begin(), asciiUpper<char>);
        return outside.empty() ? "no entity with handle " + name : notALabel(outside);
    }
    if (id.isErased()) return "the entity with handle " + name + " is erased";
    if (!passesFilter(*entity, filter)) return notALabel(toUtf8(typeName(*entity)));
    return "";
}

// The host's explanation of an answer that selected nothing.
std::string whyNothingPicked(const AcDbDatabase& database, const InputEvent& event,
                             const resbuf* filter) {
    switch (event.kind) {
        case InputEvent::Kind::PickPoint:
            return "no label at " + pointText(event.point);
        case InputEvent::Kind::Window:
            return "no label lies wholly inside " + pointText(event.point) + " " +
                   pointText(event.corner);
        default:
            break;
    }
    std::string reasons;
    for (AcDbHandle handle : event.handles) {
        if (!reasons.empty()) reasons += "; ";
        if (event.handles.size() > 1) {
            reasons += handleText(handle.value());
            reasons += ": ";
        }
        reasons += whyNotPicked(database, handle, filter);
    }
    return reasons;
}

const std::vector<AcDbObjectId>* findSet(const ads_name ss) {
    if (ss == nullptr) return nullptr;
    auto found = selectionSets().find(ss[0]);
    return found == selectionSets().end() ? nullptr : &found->second;
}

}  // namespace

int liveSelectionSets() { return static_cast<int>(selectionSets().size()); }

}  // namespace standin

int acedSSGet(const ACHAR* mode, const void* prompts, const void*, const resbuf* filter,
              ads_name ss) {
    using standin::InputEvent;
    standin::Session* session = standin::Session::current();
    if (session == nullptr || ss == nullptr) return RTERROR;
    ss[0] = ss[1] = 0;

    std::u16string prompt = u"\nSelect objects: ";
    const std::u16string modeText = standin::fromHost(mode);
    if (modeText.find(u'$') != std::u16string::npos && prompts != nullptr) {
        const ACHAR* pick = static_cast<const ACHAR* const*>(prompts)[0];
        prompt = standin::fromHost(pick);
    }
    session->print(prompt);
    const AcDbDatabase& database = session->database();
    std::vector<AcDbObjectId> members;
    for (;;) {
        InputEvent event = session->input().nextEvent(standin::toUtf8(prompt));
        switch (event.kind) {
            case InputEvent::Kind::PickHandles:
                members = standin::pickByHandles(database, event, filter);
                break;
            case InputEvent::Kind::PickPoint:
                members = standin::pickAtPoint(database, event.point, filter);
                break;
            case InputEvent::Kind::Window:
                members = standin::pickInWindow(database, event, filter);
                break;
            case InputEvent::Kind::PickNothing:
            case InputEvent::Kind::HostError:
                return RTERROR;
            default:  // escape, end of input, or an answer that belongs to a drag
                return RTCAN;
        }
        if (!members.empty()) break;
        standin::MissedPick verdict =
            session->input().missedPick(standin::whyNothingPicked(database, event, filter));
        if (verdict == standin::MissedPick::Cancel) return RTCAN;
        if (verdict == standin::MissedPick::PassOn) {
            // A window that catches nothing still makes a set, an empty one.
            if (event.kind != InputEvent::Kind::Window) return RTERROR;
            break;
        }
        // Asked again: the prompt once more, on the line after the explanation.
        std::size_t start = prompt.find_first_not_of(u"\r\n");
        prompt = start == std::u16string::npos ? u"" : prompt.substr(start);
        session->print(prompt);
    }
    Adesk::IntPtr set = standin::gNextSet++;
    standin::selectionSets()[set] = std::move(members);
    ss[0] = set;
    return RTNORM;
}

int acedSSFree(const ads_name ss) {
    if (standin::findSet(ss) == nullptr) return RTERROR;
    standin::selectionSets().erase(ss[0]);
    return RTNORM;
}

int acedSSLength(const ads_name ss, Adesk::Int32* length) {
    const auto* set = standin::findSet(ss);
    if (set == nullptr || length == nullptr) return RTERROR;
    *length = static_cast<Adesk::Int32>(set->size());
    return RTNORM;
}

int acedSSName(const ads_name ss, Adesk::Int32 index, ads_name entity) {
    const auto* set = standin::findSet(ss);
    if (set == nullptr || entity == nullptr || index < 0 ||
        static_cast<std::size_t>(index) >= set->size()) {
        return RTERROR;
    }
    entity[0] = reinterpret_cast<Adesk::IntPtr>(
        StandinAccess::stubOf((*set)[static_cast<std::size_t>(index)]));
    entity[1] = standin::kEntityNameTag;
    return RTNORM;
}

Acad::ErrorStatus acdbGetObjectId(AcDbObjectId& id, const ads_name entity) {
    if (entity == nullptr || entity[1] != standin::kEntityNameTag || entity[0] == 0) {
        return Acad::eInvalidInput;
    }
    id = StandinAccess::makeId(reinterpret_cast<AcDbStub*>(entity[0]));
    return Acad::eOk;
}
