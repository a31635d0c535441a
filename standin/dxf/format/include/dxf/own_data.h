// Which of an entity's groups are its own data, for every reader of a record's values: not
// those inside 102 {...} brackets (an application's or the reactors' and extension
// dictionary's), MTEXT's embedded object from group 101 on, or extended data from group 1000
// on. One walk of a record takes its groups in order, each once.
#pragma once

#include "dxf/group_lexer.h"
#include "standin/text.h"

namespace dxf {

class OwnData {
  public:
    // False for a group outside the entity's own data, and for the 102 brackets themselves.
    bool takes(const Group& g) {
        if (g.code == 101 || g.code >= 1000) ended_ = true;
        if (ended_) return false;
        if (g.code == 102) {
            inBrackets_ = standin::trimBlanks(g.value).starts_with('{');
            return false;
        }
        return !inBrackets_;
    }

  private:
    bool inBrackets_ = false;
    bool ended_ = false;
};

}  // namespace dxf
