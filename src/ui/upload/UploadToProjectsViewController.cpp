#include "UploadToProjectsViewController.h"
