// The editor: commands and their registration, the interactive drag (jig), and the host's UI
// library start-up.
#pragma once

#include "arx/db.h"
#include "arx/platform.h"
#include "arx/rx.h"

using AcRxFunctionPtr = void (*)();
class AcEdUIContext;
class AcEdCommand;

constexpr Adesk::Int32 ACRX_CMD_MODAL = 0;

// The host's commands, by group.
class AcEdCommandStack : public AcRxObject {
  public:
    ACRX_DECLARE_MEMBERS(AcEdCommandStack);
    // Adds a command to a group (created on first use). eDuplicateKey when another group
    // already holds the global name; nothing is added then.
    virtual Acad::ErrorStatus addCommand(const ACHAR* groupName, const ACHAR* globalName,
                                         const ACHAR* localName, Adesk::Int32 flags,
                                         AcRxFunctionPtr handler,
                                         AcEdUIContext* uiContext = nullptr, int functionCode = -1,
                                         HINSTANCE resourceHandle = nullptr,
                                         AcEdCommand** commandOut = nullptr);
    // Removes a group and its commands; eKeyNotFound when there is no such group.
    virtual Acad::ErrorStatus removeGroup(const ACHAR* groupName);

  private:
    friend struct StandinAccess;
    struct Command {
        std::u16string group, globalName, localName;
        Adesk::Int32 flags;
        AcRxFunctionPtr handler;
    };
    std::vector<Command> commands_;
};

// An interactive drag. The host's drag() calls sampler() for each cursor sample, update()
// when the sample moved, and entity() to draw; append() adds entity() to the current drawing.
// Virtual operations in this order: destructor, isA, clone, copyFrom, isEqualTo, comparedTo
// (from AcRxObject), sampler, update, entity, dimData, setDimValue.
class AcEdJig : public AcRxObject {
  public:
    ACRX_DECLARE_MEMBERS(AcEdJig);

    enum DragStatus : int {
        kNormal = 0,
        kOther = -3,
        kCancel = -4,
        kNull = -5,
        kNoChange = -6,
    };
    enum CursorType : int { kNoSpecialCursor = -1, kCrosshair = 0 };
    enum UserInputControls : int {
        kNoZeroResponseAccepted = 0x20,
        kNoNegativeResponseAccepted = 0x40,
        kAccept3dCoordinates = 0x80,
    };

    AcEdJig();
    ~AcEdJig() override;

    virtual DragStatus sampler();
    virtual Adesk::Boolean update();
    virtual AcDbEntity* entity() const;
    virtual void* dimData(double pixelSize);
    virtual Acad::ErrorStatus setDimValue(const void* dimData, double value);

    // Runs the drag with the user's input and gives its final status: kNormal or kNoChange
    // when the user accepted a point, kCancel when the user cancelled, another value when
    // the drag failed. The stand-in takes one answer of the current session's user per
    // sample and calls sampler() for it; update() follows a kNormal sample, entity() every
    // drawn one. A move goes on with the next answer; a click ends the drag with the sampler's
    // status, escape and a failure with theirs. Pick answers and the end of the input count
    // as escape. kOther without a current session.
    DragStatus drag();
    // Adds entity() to the current drawing's model space, which takes it over; its new id.
    // The null id, nothing taken over, without a session or an entity.
    AcDbObjectId append();
    // Inside sampler(): the cursor's point into point and the sample's status (kOther outside
    // a drag); point is written only with kNormal. basePoint is where the rubber band starts.
    DragStatus acquirePoint(AcGePoint3d& point, const AcGePoint3d& basePoint);
    void setSpecialCursorType(CursorType type);
    void setUserInputControls(UserInputControls controls);

  private:
    friend struct StandinAccess;
    CursorType cursor_ = kNoSpecialCursor;
    UserInputControls controls_ = UserInputControls(0);
};

// Initialises the host's UI library; called by a module when Windows attaches it.
void InitAcUiDLL();
