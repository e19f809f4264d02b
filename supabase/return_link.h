#pragma once

#include <QString>
#include <QUrl>

// Reading the links the service sends the teacher back with (sign-in with
// Google, password recovery). They arrive from outside the app, so any text
// at all must read without failing.
namespace plumaris::supabase::return_link {

// Whether `link` comes back to `redirect`: same scheme and host (any case),
// same path with trailing slashes ignored. An invalid redirect matches
// nothing.
bool returnsTo(const QUrl& link, const QString& redirect);

// A parameter of the link: from its query, else from its fragment (where
// the service puts the errors of some flows); "" when neither has it.
QString parameter(const QUrl& link, const QString& name);

} // namespace plumaris::supabase::return_link
