#include "LocalEncodeViewController.h"
