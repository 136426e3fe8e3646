/*
 * Rethrows the exception in flight so that one chain of handlers, ordered from specific types to
 * the catch-all, can turn it into an error value.
 */
#include "errorreport.h"

#include <exception>
#include <new>

velmora::Error CaughtError() {
    try {
        throw;
    } catch (const velmora::Error& e) {
        return e;
    } catch (const std::bad_alloc& e) {
        return velmora::Error(velmora::ErrorCode::OutOfMemory, e.what());
    } catch (const std::exception& e) {
        // An empty what() gets the same text as an unknown exception.
        return velmora::Error(velmora::ErrorCode::Internal, *e.what() ? e.what() : "Unexpected error");
    } catch (...) {
        return velmora::Error(velmora::ErrorCode::Internal, "Unexpected error");
    }
}
