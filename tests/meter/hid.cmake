# SPDX-License-Identifier: GPL-3.0-or-later
qx_add_test(test_hid test_hid.cpp LIBS qx_device)
