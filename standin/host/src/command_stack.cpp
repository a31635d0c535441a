// The host's command stack: commands by group, found by global or local name.
#include <algorithm>

#include "arx/ed.h"
#include "standin/inspect.h"
#include "standin/text.h"
#include "standin/host_text.h"

namespace {

// Letter case counts only outside ASCII, so "Draw" matches "DRAW". Callers rule out a blank b
// before they get here.
bool sameName(const std::u16string& a, const ACHAR* b) {
    return standin::equalsIgnoringAsciiCase(a, standin::fromHost(b));
}

bool isBlank(const ACHAR* text) { return text == nullptr || *text == 0; }

}  // namespace

ACRX_DEFINE_MEMBERS(AcEdCommandStack, AcRxObject)

Acad::ErrorStatus AcEdCommandStack::addCommand(const ACHAR* groupName, const ACHAR* globalName,
                                               const ACHAR* localName, Adesk::Int32 flags,
                                               AcRxFunctionPtr handler, AcEdUIContext*, int,
                                               HINSTANCE, AcEdCommand** commandOut) {
    // Cleared ahead of the checks, so the caller reads null after every return, success included.
    if (commandOut != nullptr) *commandOut = nullptr;
    if (isBlank(groupName) || isBlank(globalName) || handler == nullptr) {
        return Acad::eInvalidInput;
    }
    // Must follow the check above, which guarantees a usable global name to fall back on.
    if (isBlank(localName)) localName = globalName;
    for (Command& command : commands_) {
        // Global names are unique across all groups, so the first match settles the outcome. Local
        // names are not compared and may repeat.
        if (!sameName(command.globalName, globalName)) continue;
        // With "DRAW" held by group A, adding "draw" to B stops here, while adding it to "a"
        // overwrites the entry in place.
        if (!sameName(command.group, groupName)) return Acad::eDuplicateKey;
        // The same group registering the name again replaces its own command.
        command = Command{standin::fromHost(groupName), standin::fromHost(globalName),
                          standin::fromHost(localName), flags, handler};
        return Acad::eOk;
    }
    commands_.push_back(Command{standin::fromHost(groupName), standin::fromHost(globalName),
                                standin::fromHost(localName), flags, handler});
    return Acad::eOk;
}

Acad::ErrorStatus AcEdCommandStack::removeGroup(const ACHAR* groupName) {
    if (isBlank(groupName)) return Acad::eKeyNotFound;
    // A group exists only through its commands, so zero removals means that there was no such
    // group.
    const auto removed =
        std::erase_if(commands_, [&](const Command& c) { return sameName(c.group, groupName); });
    return removed == 0 ? Acad::eKeyNotFound : Acad::eOk;
}

namespace standin {

// The result points into the stack's own list; adding or removing commands can invalidate it.
const Command* lookupCommand(const AcEdCommandStack& stack, const ACHAR* name) {
    if (isBlank(name)) return nullptr;
    for (const Command& command : commands(stack)) {
        if (sameName(command.globalName, name)) return &command;
    }
    // A second pass, so that a global name wins over an equal local name of a command added
    // earlier.
    for (const Command& command : commands(stack)) {
        if (sameName(command.localName, name)) return &command;
    }
    return nullptr;
}

// True says only that a handler ran, since handlers report no result.
bool invokeCommand(const AcEdCommandStack& stack, const ACHAR* name) {
    const Command* command = lookupCommand(stack, name);
    if (command == nullptr) return false;
    // The handler may change the stack; call a copy of the pointer.
    AcRxFunctionPtr handler = command->handler;
    handler();
    return true;
}

bool hasGroup(const AcEdCommandStack& stack, const ACHAR* groupName) {
    if (isBlank(groupName)) return false;
    const std::vector<Command>& all = commands(stack);
    return std::any_of(all.begin(), all.end(),
                       [&](const Command& c) { return sameName(c.group, groupName); });
}

}  // namespace standin
