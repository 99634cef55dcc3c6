/*
 * Builds the shared object at the first call, once even among threads.
 */
#include "libs/engine/VFrameManager.h"

CVFrameManager& CVFrameManager::Instance() {
    static CVFrameManager manager;
    return manager;
}
