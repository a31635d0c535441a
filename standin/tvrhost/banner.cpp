/*
 * Builds the two lines tvrhost describes itself with. The start-up line is put together from the
 * drawing's name, its release as looked up from the version code, and a count of labels made by
 * walking the database at each call.
 */
#include "banner.h"

#include <string_view>

namespace tvrhost {

namespace {

// The release names that users know the $ACADVER codes by.
std::string releaseOf(std::string_view code) {
    struct Release {
        std::string_view code, name;
    };
    static constexpr Release kReleases[] = {
        {"AC1009", "R12"},   {"AC1012", "R13"},   {"AC1014", "R14"},
        {"AC1015", "R2000"}, {"AC1018", "R2004"}, {"AC1021", "R2007"},
        {"AC1024", "R2010"}, {"AC1027", "R2013"}, {"AC1032", "R2018"},
    };
    for (const Release& release : kReleases) {
        // AC1032 gives "R2018 (AC1032)"; a code that is not in the table is shown bare.
        if (release.code == code) return std::string(release.name) + " (" + std::string(code) + ")";
    }
    return std::string(code);
}

// By class, without building the entities a drawing defers.
int countLabels(const AcDbDatabase& database) {
    int labels = 0;
    for (std::size_t i = 0; i < database.entityCount(); ++i) {
        const AcDbObjectId id = database.entityAt(i);
        const AcRxClass* kind = database.classOf(id);
        // An entity counts when it is not erased and its class is, or derives from, one of the two
        // text classes. The null test comes first because kind is used after it.
        if (kind != nullptr && !id.isErased() &&
            (kind->isDerivedFrom(AcDbText::desc()) || kind->isDerivedFrom(AcDbMText::desc()))) {
            ++labels;
        }
    }
    return labels;
}

}  // namespace

std::string versionLine() {
    return std::string("tvrhost ") + TVR_VERSION + " (Tovrandi host stand-in)";
}

std::string bannerLine(const std::string& drawing, const std::string& dxfVersion,
                       const AcDbDatabase& database) {
    int labels = countLabels(database);
    return std::string("tvrhost ") + TVR_VERSION + ": " + drawing + ", DXF " +
           releaseOf(dxfVersion) + ", " + std::to_string(labels) +
           (labels == 1 ? " label" : " labels");
}

}  // namespace tvrhost
