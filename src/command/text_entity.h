// Picking, reading and copying chainage labels (TEXT and MTEXT entities). Between these calls
// the command holds only entity ids. readEntityText and makeResultText each open their one
// entity for reading and close it on every path before they return, so no entity is open
// while the user is asked for input and no picked label is ever changed.
//
// Failures come back by value: 0 from pickTextEntity, the empty text from readEntityText, null
// from makeResultText. Nothing here prints.
#pragma once

#include <memory>

#include "host/host.h"
#include "mtext/text.h"

namespace tvr {

// The pick modes: which label the user is asked for.
constexpr int kFirstLabelPick = 1;
constexpr int kSecondLabelPick = 2;

// One pick of a TEXT or MTEXT label. kSecondLabelPick prompts for the second label, any other
// mode for the first. 1 with the picked label's id in `id` (the first member when the pick gave
// several); 0 with `id` untouched when nothing was picked, the user cancelled or the host
// failed.
int pickTextEntity(AcDbObjectId& id, int mode);

// The text that the label shows, as plain text: a TEXT label's string exactly as stored, an
// MTEXT label's contents decoded to display text. The empty text when the id names no
// entity that can be opened (null, erased) or one that is neither TEXT nor MTEXT.
Text readEntityText(AcDbObjectId id);

// A copy of the label outside any drawing, owned by the caller, whose whole text is
// `resultText` (an MTEXT copy keeps none of its source's format codes); everything else is
// what the host's clone gives. Null when the label cannot be opened, is neither TEXT nor
// MTEXT, or the host makes no copy.
std::unique_ptr<AcDbEntity> makeResultText(AcDbObjectId id, const Text& resultText);

// The text step of readEntityText, for an entity the caller has open.
Text textOfEntity(const AcDbEntity* entity);

// The copy step of makeResultText, for an entity the caller has open.
std::unique_ptr<AcDbEntity> cloneWithText(const AcDbEntity* entity, const Text& newText);

}  // namespace tvr
