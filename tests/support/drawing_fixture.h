// The module tests' fixture over the one small host (host_fixture.h): labels styled as a
// drawing's chainage labels are (layer, colour, height, rotation, style), the user's answers
// queued, and the drawing and command line read back as plain strings. Uses only the stand-in,
// so both the in-process tests and the module-file test can share it.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "arx/arx.h"
#include "host_fixture.h"
#include "standin/database.h"
#include "standin/host_text.h"
#include "standin/inspect.h"
#include "standin/session.h"
#include "standin/user_input.h"
#include "standin/utf.h"

namespace tvr_test {

inline std::string utf8(const std::u16string& text) { return standin::toUtf8(text); }

class DrawingTest : public ::testing::Test, protected HostFixture {
  protected:
    AcDbObjectId addText(const std::u16string& text, AcGePoint3d position = {10, 20, 0}) {
        auto label = std::make_unique<AcDbText>();
        label->setTextString(standin::toHost(text).c_str());
        label->setPosition(position);
        standin::setLayer(*label, u"CHAINAGE");
        label->setColorIndex(3);
        label->setHeight(3.5);
        label->setRotation(0.25);
        standin::setStyleName(*label, u"Labels");
        return database.addEntity(std::move(label));
    }

    AcDbObjectId addMText(const std::u16string& contents, AcGePoint3d location = {30, 40, 0}) {
        auto label = std::make_unique<AcDbMText>();
        label->setContents(standin::toHost(contents).c_str());
        label->setLocation(location);
        standin::setLayer(*label, u"CHAINAGE");
        label->setTextHeight(4);
        label->setAttachment(AcDbMText::kMiddleCenter);
        return database.addEntity(std::move(label));
    }

    AcDbObjectId addLine() { return addOpaque(u"LINE"); }

    void script(std::initializer_list<standin::InputEvent> events) {
        for (const standin::InputEvent& event : events) input.push(event);
    }
    standin::InputEvent pick(AcDbObjectId id) { return standin::pickHandle(id.handle()); }
    standin::InputEvent pickBoth(AcDbObjectId first, AcDbObjectId second) {
        standin::InputEvent event = standin::pickHandle(first.handle());
        event.handles.push_back(second.handle());
        return event;
    }
    static standin::InputEvent withKind(standin::InputEvent::Kind kind, int status = -5) {
        standin::InputEvent event;
        event.kind = kind;
        event.status = status;
        return event;
    }

    // The label's own text: a TEXT label's string, an MTEXT label's raw contents.
    static std::string labelText(const AcDbEntity* entity) {
        if (const AcDbText* text = AcDbText::cast(entity)) return utf8(standin::text(*text));
        if (const AcDbMText* mtext = AcDbMText::cast(entity)) {
            return utf8(standin::contents(*mtext));
        }
        return "<" + utf8(standin::dxfName(*entity)) + ">";
    }
    const AcDbEntity* peek(AcDbObjectId id) const { return database.peek(id); }
    std::size_t entityCount() const { return database.entityIds().size(); }
    // The entity that the last run added, or null when the drawing has no new entity.
    const AcDbEntity* added(std::size_t before) const {
        const std::vector<AcDbObjectId> ids = database.entityIds();
        return ids.size() > before ? database.peek(ids.back()) : nullptr;
    }
    const std::string& transcript() const { return session.transcript(); }
};

}  // namespace tvr_test
