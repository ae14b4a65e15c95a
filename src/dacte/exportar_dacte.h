#pragma once

#include "dacte/dacte_fr.h"
#include "platform/date_time.h"
#include "ui/port/message_window.h"

namespace dacte {

// Exports the PDF of every document of the renderer's CT-e component and warns when that took
// longer than four seconds (whole seconds, so 4.9 s is still "00:00:04" and says nothing).
// Returns whether the warning was shown.
bool ExportarDactePDF(CTeDACTEFR& dacte, const platform::Clock& relogio,
                      ui::MessageWindow& mensagens);

}  // namespace dacte
