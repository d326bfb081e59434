# The canvas widget with its painter and viewport threads.
target_link_libraries(bench_${name} PRIVATE vellora_app)
