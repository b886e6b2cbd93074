#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include "core/models/project_model.h"
#include "core/models/scene_model.h"

namespace velanto {

class BoxStore;
class TypeRegistry;

// The exchange box "project_shared": the file that carries one project between
// two installations. Both operations open the exchange box beside the
// application box and close it again whatever happens; the application box
// stays open and keeps taking writes throughout.
namespace SharedProjectBox {

// The exchange box's file in the store's home directory (the documents folder).
QString filePath(const BoxStore &store);

// A new exchange box file holding "projects" = [project] and, when it has any,
// the project's scenes under "scenes"; returns its bytes. An earlier file (a
// share that got no answer, a refused import) is replaced, so the upload
// carries exactly this project. A project without scenes makes the same file
// as before scenes existed, which every installation reads.
[[nodiscard]] QCoro::Task<QByteArray> write(BoxStore &store, ProjectModel project, QList<SceneModel> scenes = {});

// Replaces the exchange box file with `bytes` and returns the first project of
// its "projects" entry. Fails, with a message for the user, when the bytes are
// not a box file or the entry is not a non-empty list of projects; a failure
// also deletes what opens of a damaged exchange box cut off and kept beside it
// ("project_shared.cut-*"), and nothing of the application box.
[[nodiscard]] QCoro::Task<ProjectModel> read(BoxStore &store, QByteArray bytes);

// Deletes the exchange box file; false when it could not be deleted.
bool remove(const BoxStore &store);

// What a shared file may carry. Whatever comes from another installation is
// checked against these before the file is kept, so that nothing the user's
// store holds afterwards is larger than a project the application makes.
// The download's own bound.
inline constexpr qsizetype kMaxFileBytes = 16 * 1024 * 1024;
// Three eight-output devices split in mono zones, each zone in all eight
// groups of its device, with long names, encode in about 200 KiB; the projects
// the application makes take a few tens of KiB. Checked before the project is
// built, so that reading it never takes more than
// ReadAllowance::kBytesPerInputByte times this.
inline constexpr qsizetype kMaxProjectBytes = 2 * 1024 * 1024;
// The scenes of a project, in the file's own layout: 32 scenes of 48 zones
// take about 400 KiB.
inline constexpr qsizetype kMaxScenesBytes = 1024 * 1024;
// A master and at most two slaves.
inline constexpr int kMaxDevices = 3;
// Names the user gives (projects, devices, zones, inputs, groups, presets), in
// UTF-16 units.
inline constexpr qsizetype kMaxNameLength = 80;
// Identifiers, serial numbers, addresses and versions.
inline constexpr qsizetype kMaxIdentifierLength = 64;
// The longest list of a project: the sixteen mono zones of an eight-output
// device.
inline constexpr qsizetype kMaxListLength = 16;

// The project of a shared file, checked without touching any store: the file
// within kMaxFileBytes and made of sound frames of the one key "projects",
// whose latest value is a list of exactly one project; the project with one to
// kMaxDevices devices, each of them naming the project by its id and having 4
// or 8 zones, no device twice, names, identifiers and lists within their
// bounds. Fails with a message for the user.
// The file may also carry the project's scenes (scenesOf).
ProjectModel projectOf(QByteArrayView file, const TypeRegistry &registry);

// The scenes a shared file carries for `projectId` (none when it has no
// "scenes" key). Fails, with a message for the user, when they are for another
// project, more than SceneExt::kMaxScenesPerProject, larger than
// kMaxScenesBytes, or any of them out of the bounds a stored scene keeps.
QList<SceneModel> scenesOf(QByteArrayView file, const TypeRegistry &registry, const QString &projectId);

// Fails, with a message for the user, when a device of `imported` (by serial
// number or MAC address) already belongs to one of the `stored` projects: a
// device is in one project only, and an import never moves it.
void checkDevicesAreFree(const ProjectModel &imported, const QList<ProjectModel> &stored);

} // namespace SharedProjectBox
} // namespace velanto
