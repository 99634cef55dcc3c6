// The end that the system asks of the client (SIGTERM, SIGINT): the main window's Close command
// then runs the program's shutdown at once (sites closed, the sites' cached files deleted, the
// window and its links gone) without its question and without first going back to the live
// layout or closing the PTZ panel, since nobody may be there to answer.
#pragma once

class CWnd;

// Marks the end as asked for and posts the close to the main window.
void RequestOrderlyEnd(CWnd* mainWindow);
// True once the end was asked for.
bool IsOrderlyEndRequested();
