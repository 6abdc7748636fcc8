#pragma once

namespace korva::ui {

// Makes real Qt dialogs (message boxes, save file, print, text) the dialog
// service's answer for a person. Called by every start-up that has windows
// (Application::ensureQtApplication); a responder set for the run stays.
void installQtDialogs();

} // namespace korva::ui
