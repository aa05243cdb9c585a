#pragma once

#include "ServicesFixture.h"
#include "WindowServices.h"

#include "nq/engine/EngineContext.h"
#include "nq/te/core/PropertyStorage.h"
#include "nq/test/XDisplayAvailable.h"
#include "nq/ui/plugins/PluginWindowPlaces.h"
#include "nq/ui/window/ProjectWindow.h"

#include <gtest/gtest.h>

namespace nq::test
{
/** The main window on the desktop over every service, with the project of `ServicesTest` open;
    the start card is closed so that it covers nothing. */
class WindowTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (xDisplayAvailable());
        ServicesTest::SetUp();
        // as under the test command, where each test runs alone: no window left by a test before
        auto& storage = context->getPropertyStorage();
        for (const char* item : { ui::ProjectWindow::windowStateItem, ui::ProjectWindow::lowerZoneHeightItem,
                                  ui::ProjectWindow::lowerZoneShareItem, ui::PluginWindowPlaces::settingsItem })
            storage.setPropertyItem (te::SettingID::invalid, item, juce::var());
        windowServices = std::make_unique<WindowServices> (*context, *projectService, folder / "data");
        window = std::make_unique<ui::ProjectWindow> ("Tolvane", windowServices->ui());
        window->getStartCard().close();
        deliverPendingMessages();
    }

    void TearDown() override
    {
        window.reset();
        windowServices.reset();
        ServicesTest::TearDown();
    }

    ui::ProjectComponent& content() { return window->getContent(); }
    WindowServices& all() { return *windowServices; }

    /** Sizes the content alone, so that the window manager's ideas about a 30-pixel window play
        no part. */
    void layOut (int width, int height) { content().setSize (width, height); }

    std::unique_ptr<WindowServices> windowServices;
    std::unique_ptr<ui::ProjectWindow> window;
};
} // namespace nq::test
