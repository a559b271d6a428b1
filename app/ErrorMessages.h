#pragma once
// The operator's text for an error. The engine, the picture reader and the recipe files raise
// errors with English messages; the known kinds are shown in the operator's language through
// the translation system, with the file name and every detail of the message (numbers, the
// system's and the decoder's own words) kept. A message of no known kind is shown as it is,
// inside a sentence in the operator's language.
#include <QString>
#include <QStringList>
#include <exception>

namespace kensa {
enum class RegistrationProblem;
}

// The whole text of the error box for `error`.
QString ErrorText(const std::exception& error);

// Why a pattern cannot be registered, in the operator's words: what is wrong and what to do.
QString RegistrationRefusalText(kensa::RegistrationProblem problem);

// The reason of a picture file's refusal (PictureError::reason()) in the operator's language;
// an empty string when the reason is of no known kind.
QString PictureReasonText(const QString& reason);

// The reason of a recipe file's refusal (RecipeError::reason()) that is a recipe's own, in the
// operator's language; an empty string when it is of no known kind.
QString RecipeReasonText(const QString& reason);

// The English source texts of every known kind of message and of their translated words, as
// the translation system looks them up.
QStringList ErrorMessageSources();

// The context of these texts in the translation files.
inline constexpr const char* kErrorMessagesContext = "ErrorMessages";
