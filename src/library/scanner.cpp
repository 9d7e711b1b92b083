// The public scanner (include/ccomments/ccomments.hpp): the block scanner
// (block_scanner.inc) and the standard scanner (standard_scanner.inc)
// compiled once for each instruction set this build has, and the choice
// among them, made once from what the processor runs.

#include <ccomments/ccomments.hpp>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

#include "byte_search.hpp"
#include "lexing_rules.hpp"
#include "scan_kernel.hpp"
#include "standard_lexing.hpp"
#include "trigraph.hpp"

namespace ccomments {

#include "block_scanner_forms.inc"

// What a scanner holds: one form of the block scanner, behind calls made once
// per chunk.
class scanner::impl {
public:
    impl() = default;
    // Copy and move are both off, so a form stays at one address for life; moving a scanner only
    // hands over the pointer to it.
    impl(const impl&) = delete;
    impl& operator=(const impl&) = delete;
    impl(impl&&) = delete;
    impl& operator=(impl&&) = delete;
    // Virtual because the owning pointer is to impl, while the object it deletes is a holding.
    virtual ~impl() = default;

    virtual void feed(const char* data, std::size_t size) = 0;
    virtual void finish() = 0;
    [[nodiscard]] virtual std::uint64_t offset() const = 0;
    [[nodiscard]] virtual std::uint64_t settled() const = 0;

    static std::unique_ptr<impl> make(scan_kernel kernel, comment_handler& handler, scanner_options options);

private:
    // Only declared here: holding derives from impl, and a base class must be complete, so its
    // definition has to come after this class.
    template <typename Form>
    class holding;
};

template <typename Form>
class scanner::impl::holding final : public scanner::impl {
public:
    holding(comment_handler& handler, scanner_options options) : form_(handler, options) {}

    // The virtual call is paid here, once per chunk; the call to form_ is to a known type, so the
    // loop over bytes has no indirect call from this layer.
    void feed(const char* data, std::size_t size) override { form_.feed(data, size); }
    void finish() override { form_.finish(); }
    [[nodiscard]] std::uint64_t offset() const override { return form_.offset(); }
    [[nodiscard]] std::uint64_t settled() const override { return form_.settled(); }

private:
    Form form_;
};

namespace {

// True only when the processor has both AVX2 and BMI; a build without the AVX2 form answers false,
// so that form is never listed.
bool runs_avx2() {
#ifdef CCOMMENTS_HAVE_AVX2
    // Fills in the processor data the checks below read, which matters if this runs before static
    // constructors have.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi");
#else
    return false;
#endif
}

// The processor has AVX-512BW (and VL, which the form is compiled with) and
// the system saves its registers: GCC's and LLVM's checks both read XCR0 for
// the mask and 512-bit register state, and report no AVX-512 feature without.
bool runs_avx512() {
#ifdef CCOMMENTS_HAVE_AVX512
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("bmi");
#else
    return false;
#endif
}

// The form new scanners use: the fastest, found once, unless a test chose.
std::atomic<scan_kernel>& chosen_kernel() {
    // Set up on the first call, even one from another file's static initializer, and by one thread
    // only. back() is valid because the list always holds portable.
    static std::atomic<scan_kernel> kernel{runnable_scan_kernels().back()};
    return kernel;
}

}  // namespace

std::unique_ptr<scanner::impl> scanner::impl::make(scan_kernel kernel, comment_handler& handler,
                                                   scanner_options options) {
    // `form` is a tag: only its type is used. The return type is spelled out because the two
    // branches make pointers to different classes.
    return with_scanner_form(kernel, [&](auto form) -> std::unique_ptr<impl> {
        using scanners = typename decltype(form)::type;
        if (options.standard != language_standard::classic) {
            return std::make_unique<holding<typename scanners::template standard<comment_handler>>>(handler, options);
        }
        return std::make_unique<holding<typename scanners::template block<comment_handler>>>(handler, options);
    });
}

std::vector<scan_kernel> runnable_scan_kernels() {
    std::vector<scan_kernel> kernels{scan_kernel::portable};
#if defined(CCOMMENTS_HAVE_SSE2)
    kernels.push_back(scan_kernel::sse2);
#elif defined(CCOMMENTS_HAVE_NEON)
    kernels.push_back(scan_kernel::neon);
#endif
    if (runs_avx2()) {
        kernels.push_back(scan_kernel::avx2);
    }
    if (runs_avx512()) {
        kernels.push_back(scan_kernel::avx512);
    }
    return kernels;
}

// Relaxed order is enough: the value stands alone and publishes no other data. Nothing here checks
// that the kernel is runnable.
void use_scan_kernel(scan_kernel kernel) { chosen_kernel().store(kernel, std::memory_order_relaxed); }

scan_kernel current_scan_kernel() { return chosen_kernel().load(std::memory_order_relaxed); }

std::string_view name_of(scan_kernel kernel) {
    switch (kernel) {
    case scan_kernel::portable: return "portable";
    case scan_kernel::sse2: return "sse2";
    case scan_kernel::avx2: return "avx2";
    case scan_kernel::neon: return "neon";
    case scan_kernel::avx512: return "avx512";
    }
    return "unknown";
}

// The kernel is read once, here, so a later use_scan_kernel() leaves this scanner as it is.
scanner::scanner(comment_handler& handler, scanner_options options)
    : impl_(impl::make(current_scan_kernel(), handler, options)) {}

// Defaulted here, where impl is complete, as deleting it requires. A moved-from scanner holds no
// impl: it may be destroyed or assigned to, but the calls below would dereference null.
scanner::scanner(scanner&& other) noexcept = default;
scanner& scanner::operator=(scanner&& other) noexcept = default;
scanner::~scanner() = default;

void scanner::feed(std::string_view chunk) { impl_->feed(chunk.data(), chunk.size()); }

void scanner::finish() { impl_->finish(); }

std::uint64_t scanner::offset() const { return impl_->offset(); }

std::uint64_t scanner::settled() const { return impl_->settled(); }

}  // namespace ccomments
