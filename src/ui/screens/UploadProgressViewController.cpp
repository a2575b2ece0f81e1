#include "UploadProgressViewController.h"
