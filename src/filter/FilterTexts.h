#pragma once

#include <QString>

namespace tsq::filter_texts {

// Every caption and message of the filter windows passes through the component's text
// hook before it is shown.
inline QString Txt(const QString& text) { return text; }

}  // namespace tsq::filter_texts

namespace tsq {
using filter_texts::Txt;
}
