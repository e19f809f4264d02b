// The library's code lives in AppUi and AppCore; this file only gives the
// shared library App a translation unit of its own.
