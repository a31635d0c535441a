// A drawing, a scripted user and a session over them: the smallest whole host for a test,
// shared by the stand-in's tests and, under drawing_fixture.h, the module's.
#pragma once

#include <memory>
#include <utility>

#include "standin/database.h"
#include "standin/inspect.h"
#include "standin/session.h"
#include "standin/user_input.h"

struct HostFixture {
    AcDbDatabase database;
    standin::ScriptInput input;
    standin::Session session{database, input};

    AcDbObjectId addText(const char16_t* text, AcGePoint3d position, double height = 2.5) {
        auto label = std::make_unique<AcDbText>();
        label->setTextString(text);
        label->setPosition(position);
        label->setHeight(height);
        return database.addEntity(std::move(label));
    }
    AcDbObjectId addMText(const char16_t* contents, AcGePoint3d location, double height = 2.5) {
        auto label = std::make_unique<AcDbMText>();
        label->setContents(contents);
        label->setLocation(location);
        label->setTextHeight(height);
        return database.addEntity(std::move(label));
    }
    AcDbObjectId addOpaque(const char16_t* dxfName) {
        return database.addEntity(standin::makeEntity(dxfName));
    }
};
