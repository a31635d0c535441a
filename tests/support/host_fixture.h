// A drawing, a scripted user and a session over them: the smallest whole host for a test,
// shared by the stand-in's tests and, under drawing_fixture.h, the module's. Texts come in as
// UTF-16 and reach the host in its own character type.
#pragma once

#include <memory>
#include <string_view>
#include <utility>

#include "standin/database.h"
#include "standin/host_text.h"
#include "standin/inspect.h"
#include "standin/session.h"
#include "standin/user_input.h"

struct HostFixture {
    AcDbDatabase database;
    standin::ScriptInput input;
    standin::Session session{database, input};

    AcDbObjectId addText(std::u16string_view text, AcGePoint3d position, double height = 2.5) {
        auto label = std::make_unique<AcDbText>();
        label->setTextString(standin::toHost(text).c_str());
        label->setPosition(position);
        label->setHeight(height);
        return database.addEntity(std::move(label));
    }
    AcDbObjectId addMText(std::u16string_view contents, AcGePoint3d location, double height = 2.5) {
        auto label = std::make_unique<AcDbMText>();
        label->setContents(standin::toHost(contents).c_str());
        label->setLocation(location);
        label->setTextHeight(height);
        return database.addEntity(std::move(label));
    }
    AcDbObjectId addOpaque(const char16_t* dxfName) {
        return database.addEntity(standin::makeEntity(dxfName));
    }
};
