#include "UploadToMediaLibraryViewController.h"
