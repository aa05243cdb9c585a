// The program's entry: the framework starts nq::app::Application and runs its message loop.
#include "nq/app/Application.h"

START_JUCE_APPLICATION (nq::app::Application)
