#pragma once

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/models/project_model.h"

namespace velanto {

class BoxStore;

// The exchange box "project_shared": the file that carries one project between
// two installations. Both operations open the exchange box beside the
// application box and close it again whatever happens; the application box
// stays open and keeps taking writes throughout.
namespace SharedProjectBox {

// The exchange box's file in the documents folder.
QString filePath();

// A new exchange box file holding "projects" = [project]; returns its bytes.
// An earlier file (a share that got no answer, a refused import) is replaced,
// so the upload carries exactly this project.
QCoro::Task<QByteArray> write(BoxStore &store, ProjectModel project);

// Replaces the exchange box file with `bytes` and returns the first project of
// its "projects" entry. Fails, with a message for the user, when the bytes are
// not a box file or the entry is not a non-empty list of projects.
QCoro::Task<ProjectModel> read(BoxStore &store, QByteArray bytes);

// Deletes the exchange box file; false when it could not be deleted.
bool remove();

} // namespace SharedProjectBox
} // namespace velanto
