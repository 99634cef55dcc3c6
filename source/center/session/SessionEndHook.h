// What a site's session asks of the windows when it ends, without knowing them: the camera tree
// installs its drag's cancel here, so that a drag from the tree never drops a camera of a site
// whose session is gone. Safe from any thread; the session calls it from the thread that ends it.
#pragma once

namespace session_end {

using Hook = void (*)();
// Installs the hook (null: none); answers the one it replaces.
Hook SetCameraDragCancel(Hook hook);
// Runs the installed hook, if any.
void CancelCameraDrag();

} // namespace session_end
