# Perl LaTeX::Encode, one call per line.
#   latex_encode_peer.pl INPUT OUTPUT  -> prints "seconds <elapsed>"
use strict;
use warnings;
use LaTeX::Encode;
use Time::HiRes qw(time);

my ($in, $out) = @ARGV;
my $t0 = time;
open(my $fh, '<:encoding(UTF-8)', $in) or die "cannot open $in: $!";
open(my $oh, '>:encoding(UTF-8)', $out) or die "cannot open $out: $!";
while (my $line = <$fh>) {
    print $oh latex_encode($line);
}
close $oh;
printf "seconds %.6f\n", time - $t0;
