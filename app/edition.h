#pragma once
// The edition (operator brand) of this build. Its id is a build-time constant (the CMake
// option PELORA_EDITION, default 4); everything else an edition decides at run time comes from
// resources/editions.json: the resource directory, the server host and port, the download, web
// and notice pages, the scrambler constants and the client version of the update check.
//
// The server endpoint can be overridden per user, to reach a local server:
//   pelora --server 127.0.0.1:9617        (the command line wins)
//   PELORA_SERVER=127.0.0.1:9617 pelora

#include <optional>
#include <string>

#include "net/edition_settings.h"

namespace edition {

inline constexpr int kBuildEdition = PELORA_EDITION;

// The settings file as found through the resource roots ("" when there is none).
std::string settingsFilePath();

// Reads the build edition's settings and applies the endpoint override from the command line
// or the environment. Nothing when the settings file is missing or unreadable.
std::optional<EditionSettings> loadForLaunch(int argc, char** argv);

// The settings of the running edition. Before anything was set, the settings file is read
// (without an override); when even that fails, empty settings of the build edition.
const EditionSettings& current();
void setCurrent(EditionSettings settings);

// The application-download page the update prompt opens: the edition's own page for editions
// 0, 4 and 5, none for the others.
std::string downloadPage(int editionId, const EditionSettings& settings);

// The notice page the notice dialog shows: the notice path on the edition's web site for
// editions 0 and 4, none ("") for the others or when the edition names no web site.
std::string noticePage(int editionId, const EditionSettings& settings);

}  // namespace edition
