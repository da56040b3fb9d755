# Saved accounts, tool paths and the language preference.
find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
add_unit_test(NAME test_accounts SOURCES unit/test_accounts.cpp unit/settings_test_root.h
    LIBS pellucor_settings pellucor_test_support Qt5::Test LABELS settings)
add_unit_test(NAME test_path_settings SOURCES unit/test_path_settings.cpp unit/settings_test_root.h
    LIBS pellucor_settings pellucor_test_support Qt5::Test LABELS settings)
add_unit_test(NAME test_machine_policy SOURCES unit/test_machine_policy.cpp unit/settings_test_root.h
    LIBS pellucor_settings pellucor_test_support Qt5::Test LABELS settings)
# The administrative template (installer/policy) against the values the program reads.
add_unit_test(NAME test_policy_template SOURCES unit/test_policy_template.cpp
    LIBS pellucor_common Qt5::Test LABELS settings)
