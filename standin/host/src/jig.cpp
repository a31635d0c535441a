// The interactive drag. drag() takes the user's answers one by one; the current answer is
// what acquirePoint() reports while the jig's sampler runs.
#include "arx/ed.h"
#include "standin/feedback.h"
#include "standin/inspect.h"
#include "standin/session.h"

namespace {

// The answer that the sample in progress is about; null outside a drag.
const standin::InputEvent* gSample = nullptr;

// Makes one answer the current sample for a scope; nested drags restore the outer one.
class SampleScope {
  public:
    explicit SampleScope(const standin::InputEvent& event) : previous_(gSample) {
        gSample = &event;
    }
    ~SampleScope() { gSample = previous_; }
    SampleScope(const SampleScope&) = delete;
    SampleScope& operator=(const SampleScope&) = delete;

  private:
    const standin::InputEvent* previous_;
};

}  // namespace

ACRX_DEFINE_MEMBERS(AcEdJig, AcRxObject)

AcEdJig::AcEdJig() = default;

AcEdJig::~AcEdJig() = default;

AcEdJig::DragStatus AcEdJig::sampler() { return kNormal; }

Adesk::Boolean AcEdJig::update() { return Adesk::kTrue; }

AcDbEntity* AcEdJig::entity() const { return nullptr; }

void* AcEdJig::dimData(double) { return nullptr; }

Acad::ErrorStatus AcEdJig::setDimValue(const void*, double) { return Acad::eOk; }

AcEdJig::DragStatus AcEdJig::drag() {
    using Kind = standin::InputEvent::Kind;
    standin::Session* session = standin::Session::current();
    if (session == nullptr) return kOther;
    for (;;) {
        standin::InputEvent event = session->input().nextEvent("");
        if (event.kind != Kind::Move && event.kind != Kind::Click && event.kind != Kind::Fail) {
            // Escape, end of input, or an answer that belongs to a pick.
            event = standin::cancel();
        }
        DragStatus status;
        {
            SampleScope scope(event);
            status = sampler();
        }
        if (status == kNormal) update();
        if (event.kind == Kind::Move && (status == kNormal || status == kNoChange)) {
            session->setDragged(entity());
            continue;
        }
        if (status == kNormal) entity();
        session->setDragged(nullptr);
        return status;
    }
}

AcEdJig::DragStatus AcEdJig::acquirePoint(AcGePoint3d& point, const AcGePoint3d&) {
    using Kind = standin::InputEvent::Kind;
    if (gSample == nullptr) return kOther;
    switch (gSample->kind) {
        case Kind::Move:
        case Kind::Click:
            point = gSample->point;
            return kNormal;
        case Kind::Fail:
            return static_cast<DragStatus>(gSample->status);
        default:
            return kCancel;
    }
}

AcDbObjectId AcEdJig::append() {
    standin::Session* session = standin::Session::current();
    AcDbEntity* placed = entity();
    if (session == nullptr || placed == nullptr) return {};
    AcDbDatabase& database = session->database();
    if (!database.hasHandleLeft()) {
        // The module gave the entity away with this call, so the host disposes of it.
        session->printUtf8(
            "\nThe drawing has no handle left for a new entity: the label was not added.\n");
        delete placed;
        return {};
    }
    AcDbObjectId id = database.appendToModelSpace(placed);
    if (!id.isNull()) session->appended(id);
    if (session->reportsPlacements() && !id.isNull()) {
        // The module's own messages end without a line feed; the report takes a line of its own.
        const std::string& transcript = session->transcript();
        bool midLine = !transcript.empty() && transcript.back() != '\n';
        session->printUtf8((midLine ? "\n" : "") + standin::placedLabelLine(database, id) + "\n");
    }
    return id;
}

void AcEdJig::setSpecialCursorType(CursorType type) { cursor_ = type; }

void AcEdJig::setUserInputControls(UserInputControls controls) { controls_ = controls; }
