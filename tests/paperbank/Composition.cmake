# Composition by counts and by strategy: pure logic, the database side on both engines, the windows.
korvo_add_test(test_composition_logic SOURCES test_composition_logic.cpp LIBS korvo_paperbank)
korvo_add_test(test_composition_store SOURCES test_composition_store.cpp LIBS korvo_paperbank)
korvo_add_test(test_composition_save SOURCES test_composition_save.cpp LIBS korvo_paperbank)
korvo_add_test(test_composition_windows SOURCES test_composition_windows.cpp LIBS korvo_paperbank_gui korvo_word)
