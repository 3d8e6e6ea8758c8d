// The search subsystem's term dialogs as other commands get them: the two terms with their
// link word, or the one term; nothing when the dialog is cancelled.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <string>

#include "scan/terms.h"

using AskTerms = std::function<std::optional<musik::SearchTerms>(const QString& caption)>;
using AskTerm = std::function<std::optional<std::string>(const QString& caption)>;
