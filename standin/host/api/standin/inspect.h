// What the stand-in's own code and tests see of the host's objects beyond the host's
// declarations: an entity's DXF type, layer, text style, place in the drawing and clone
// source; the commands on a command stack; the dynamic linker's requests; what a jig asked
// for; and the standard registry entries. The host's headers (arx/) declare only what a module
// may use; everything here reaches the objects' private parts through StandinAccess, their
// one friend, so that a module that used any of it would not build against the real host.
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "arx/arx.h"

// The one friend of the host's classes. The stand-in's sources and this header's functions
// go through it; nothing else should.
struct StandinAccess {
    using Command = AcEdCommandStack::Command;
    using LinkerRequest = AcRxDynamicLinker::Request;

    static AcDbObjectId makeId(AcDbStub* stub) { return AcDbObjectId(stub); }
    static AcDbStub* stubOf(AcDbObjectId id) { return id.stub_; }
    static void setObjectId(AcDbObject& object, AcDbObjectId id) { object.id_ = id; }

    static AcRxClass* registerClass(const ACHAR* name, AcRxClass* parent);
    // The one copy of a name in the process-wide table of names; it lives as long as the
    // process.
    static const std::u16string* intern(std::u16string_view name);
    static std::unique_ptr<AcDbEntity> makeEntity(std::u16string_view dxfName);
    static void setDxfName(AcDbEntity& entity, std::u16string_view dxfName) {
        entity.dxfName_ = intern(dxfName);
    }
    static const std::u16string& dxfName(const AcDbEntity& entity) { return *entity.dxfName_; }
    static const std::u16string& layer(const AcDbEntity& entity) { return *entity.layer_; }
    static void setLayer(AcDbEntity& entity, std::u16string_view layer) {
        entity.layer_ = intern(layer);
    }
    static bool inModelSpace(const AcDbEntity& entity) { return entity.inModelSpace_; }
    static void setInModelSpace(AcDbEntity& entity, bool inModelSpace) {
        entity.inModelSpace_ = inModelSpace;
    }
    static AcDbHandle cloneSource(const AcDbEntity& entity) { return entity.cloneSource_; }
    static void setCloneSource(AcDbEntity& entity, AcDbHandle source) {
        entity.cloneSource_ = source;
    }
    static const std::u16string& text(const AcDbText& text) { return text.text_; }
    static const std::u16string& contents(const AcDbMText& mtext) { return mtext.contents_; }
    // As setTextString and setContents with the text's own buffer, which the label takes
    // over: the text ends at its first U+0000, as a host string does.
    static void setText(AcDbText& text, std::u16string&& value) {
        text.text_ = std::move(value);
        text.text_.resize(std::min(text.text_.find(u'\0'), text.text_.size()));
    }
    static void setContents(AcDbMText& mtext, std::u16string&& value) {
        mtext.contents_ = std::move(value);
        mtext.contents_.resize(std::min(mtext.contents_.find(u'\0'), mtext.contents_.size()));
    }
    static const std::u16string& styleName(const AcDbText& text) { return *text.style_; }
    static const std::u16string& styleName(const AcDbMText& mtext) { return *mtext.style_; }
    static void setStyleName(AcDbText& text, std::u16string_view style) {
        text.style_ = intern(style);
    }
    static void setStyleName(AcDbMText& mtext, std::u16string_view style) {
        mtext.style_ = intern(style);
    }

    static const std::vector<Command>& commands(const AcEdCommandStack& stack) {
        return stack.commands_;
    }
    static std::vector<Command>& commands(AcEdCommandStack& stack) { return stack.commands_; }
    static std::vector<LinkerRequest>& requests(const AcRxDynamicLinker& linker) {
        return linker.requests_;
    }

    static AcEdJig::CursorType cursorType(const AcEdJig& jig) { return jig.cursor_; }
    static AcEdJig::UserInputControls inputControls(const AcEdJig& jig) { return jig.controls_; }
};

// Defines the class-description members that ACRX_DECLARE_MEMBERS declares; in one source
// file per class. The description is created on first use and entered in the class
// dictionary under the class's name.
#define ACRX_DEFINE_MEMBERS(CLASS, PARENT)                                 \
    AcRxClass* CLASS::desc() {                                             \
        static AcRxClass* const cls =                                      \
            StandinAccess::registerClass(ACRX_T(#CLASS), PARENT::desc());  \
        return cls;                                                        \
    }                                                                      \
    CLASS* CLASS::cast(const AcRxObject* object) {                         \
        return object != nullptr && object->isKindOf(CLASS::desc())        \
                   ? const_cast<CLASS*>(static_cast<const CLASS*>(object)) \
                   : nullptr;                                              \
    }                                                                      \
    AcRxClass* CLASS::isA() const { return CLASS::desc(); }

namespace standin {

// Entities. An entity of a type that the stand-in does not model is a plain AcDbEntity that
// carries its DXF type name; makeEntity makes one, outside any drawing.
std::unique_ptr<AcDbEntity> makeEntity(std::u16string_view dxfName);
inline const std::u16string& dxfName(const AcDbEntity& e) { return StandinAccess::dxfName(e); }
inline const std::u16string& layer(const AcDbEntity& e) { return StandinAccess::layer(e); }
inline void setLayer(AcDbEntity& e, std::u16string_view layer) {
    StandinAccess::setLayer(e, layer);
}
// False for entities of paper space or of a block; only model-space entities can be picked
// by point or window.
inline bool inModelSpace(const AcDbEntity& e) { return StandinAccess::inModelSpace(e); }
inline void setInModelSpace(AcDbEntity& e, bool inModelSpace) {
    StandinAccess::setInModelSpace(e, inModelSpace);
}
// The handle of the drawing entity this one was cloned from (directly or through other
// clones); null for an entity that is no clone. Lets a file writer copy the source's stored
// form.
inline AcDbHandle cloneSource(const AcDbEntity& e) { return StandinAccess::cloneSource(e); }
// A label's text as stored, without a buffer to free.
inline const std::u16string& text(const AcDbText& t) { return StandinAccess::text(t); }
inline const std::u16string& contents(const AcDbMText& m) { return StandinAccess::contents(m); }
// Sets a label's text without copying it (a reader's decoded text), as setTextString and
// setContents would set it.
inline void setText(AcDbText& t, std::u16string&& s) { StandinAccess::setText(t, std::move(s)); }
inline void setContents(AcDbMText& m, std::u16string&& s) {
    StandinAccess::setContents(m, std::move(s));
}
inline const std::u16string& styleName(const AcDbText& t) { return StandinAccess::styleName(t); }
inline const std::u16string& styleName(const AcDbMText& m) { return StandinAccess::styleName(m); }
inline void setStyleName(AcDbText& t, std::u16string_view s) { StandinAccess::setStyleName(t, s); }
inline void setStyleName(AcDbMText& m, std::u16string_view s) { StandinAccess::setStyleName(m, s); }

// Commands, as the host's command line finds them when the user types a name.
using Command = StandinAccess::Command;
// The command with this global or local name (ASCII case-insensitive), or null.
const Command* lookupCommand(const AcEdCommandStack& stack, const ACHAR* name);
// Runs the command; false when there is none by that name.
bool invokeCommand(const AcEdCommandStack& stack, const ACHAR* name);
bool hasGroup(const AcEdCommandStack& stack, const ACHAR* groupName);
// Every command, in the order they were added.
inline const std::vector<Command>& commands(const AcEdCommandStack& stack) {
    return StandinAccess::commands(stack);
}

// What modules asked the dynamic linker for, in order, with their packets.
using LinkerRequest = StandinAccess::LinkerRequest;
inline const std::vector<LinkerRequest>& requests(const AcRxDynamicLinker& linker) {
    return StandinAccess::requests(linker);
}
inline void clearRequests(const AcRxDynamicLinker& linker) {
    StandinAccess::requests(linker).clear();
}

// What a jig last set up for its point request.
inline AcEdJig::CursorType cursorType(const AcEdJig& jig) { return StandinAccess::cursorType(jig); }
inline AcEdJig::UserInputControls inputControls(const AcEdJig& jig) {
    return StandinAccess::inputControls(jig);
}

// Restores the registry's standard entries (command stack, dynamic linker, class dictionary),
// so that a test that removed or replaced one leaves the process as it found it.
void resetSysRegistry();

}  // namespace standin
